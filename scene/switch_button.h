#pragma once
// A settings switch: a round button with an "on" and an "off" picture and a caption beneath.
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "scene/ui_style.h"

namespace scene {

// On and off must read apart at a glance (over 3:1 between them), each with its icon in the
// ink that stands out on it.
inline constexpr engine::Color kSwitchOn = ui::kPrimary;
inline constexpr engine::Color kSwitchOff = engine::Hex(0x1c2050);

struct SwitchParts {
    engine::UIButton* button = nullptr;
    engine::UIImage* face = nullptr;
    engine::GameObject* on = nullptr;
    engine::GameObject* off = nullptr;
    engine::GameObject* object = nullptr;
};

/// Draws a switch's icon into `icon` (a `size` square) in `ink`, for its "on" or its "off"
/// picture; the "off" picture gets a bar across it on top.
using SwitchIcon = void (*)(engine::World& w, engine::GameObject& icon, float size,
                            engine::Color ink, bool on);

SwitchParts BuildSwitch(engine::World& w, engine::GameObject& parent, engine::Rect r,
                        const std::string& name, const char* caption, SwitchIcon drawIcon);

}  // namespace scene
