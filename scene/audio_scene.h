#pragma once
// The settings page's two switch buttons, built where the screens put them.
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace Ferrowind::Glimra {
class SoundButton;
class MusicButton;
}  // namespace Ferrowind::Glimra

namespace scene {

struct AudioButtons {
    Ferrowind::Glimra::SoundButton* sound = nullptr;
    Ferrowind::Glimra::MusicButton* music = nullptr;
    engine::UIButton* soundButton = nullptr;
    engine::UIButton* musicButton = nullptr;
};

/// Builds the sound and music switches under `parent` (a UI object) at the given rects
/// (relative to the parent). Each shows a round icon button with a caption beneath.
AudioButtons BuildAudioButtons(engine::World& world, engine::GameObject& parent,
                               engine::Rect soundRect, engine::Rect musicRect);

}  // namespace scene
