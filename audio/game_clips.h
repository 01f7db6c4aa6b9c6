#pragma once
// Every sound of the game, synthesised in code on first use and shared for the life of the
// process (no sound files ship with the game).
#include "engine/audio/audio_clip.h"

namespace Ferrowind::Glimra {

struct GameClips {
    engine::AudioClipPtr button;                  // "button": a soft click-pop
    engine::AudioClipPtr gameOver;                // "Game_Over": a gentle falling phrase
    engine::AudioClipPtr game;                    // "Game": the calm music loop
    engine::AudioClipPtr hitBrick;                // the ball on a brick: a short wooden tock
    engine::AudioClipPtr hitPickable;             // the ball through a pick-up: a bright blip
    engine::AudioClipPtr destroyerPowerPickable;  // the ball through a destroyer: a quick zap

    /// Synthesised on the first call (a few milliseconds), then shared.
    static const GameClips& Get();
};

}  // namespace Ferrowind::Glimra
