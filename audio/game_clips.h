#pragma once
// Every sound of the game, synthesised in code and shared for the life of the process (no
// sound files ship with the game). A clip is synthesised when first played on a device, all
// at once by Synthesise when a device opens, or a little each frame by SynthesiseSome; a run
// without sound never makes them.
#include "engine/audio/audio_clip.h"

namespace Ferrowind::Glimra {

struct GameClips {
    engine::AudioClipPtr button;                  // "button": a soft click-pop
    engine::AudioClipPtr gameOver;                // "Game_Over": a gentle falling phrase
    engine::AudioClipPtr game;                    // "Game": the calm music loop
    engine::AudioClipPtr hitBrick;                // the ball on a brick: a short wooden tock
    engine::AudioClipPtr hitPickable;             // the ball through a pick-up: a bright blip
    engine::AudioClipPtr destroyerPowerPickable;  // the ball through a destroyer: a quick zap

    /// Made on the first call, then shared; their samples come later (see above).
    static const GameClips& Get();
    /// Makes every clip's samples now (some tens of milliseconds): better at start-up than
    /// at the first hit of a volley.
    void Synthesise() const;
    /// Makes some more of the clips not yet made, for about `budgetSeconds` of work (at least
    /// one step); true once every clip is made. The page spreads the synthesis over the frames
    /// after its first one, so the game shows sooner.
    bool SynthesiseSome(double budgetSeconds) const;
};

}  // namespace Ferrowind::Glimra
