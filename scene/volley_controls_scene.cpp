#include "scene/volley_controls_scene.h"

#include "launcher/auto_speed_switch.h"
#include "scene/switch_button.h"
#include "scene/ui_style.h"
#include "screens/ui_manager.h"

namespace scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::World;
using engine::render::Shape;

/// A play sign pointing right, `w` wide and `h` tall, its left edge at x. The triangle shape
/// has its right angle at the lower left; turned 135 degrees that corner points right and
/// the long side stands upright on the left.
void PlaySign(World& w, GameObject& parent, float x, float cy, float h, Color c) {
    const float side = h * 0.7071f;
    auto& t = ui::MakeImage(w, parent, "Arrow", Rect{x, cy - side * 0.5f, side, side},
                            Shape::Triangle, c);
    t.rotation = 135.0f;
}

/// Two play signs side by side: the fast-forward picture, in a `size` square.
void FastForwardIcon(World& w, GameObject& icon, float size, Color c, bool) {
    const float h = size * 0.42f;
    const float x = size * 0.5f - h * 0.62f;
    PlaySign(w, icon, x - h * 0.08f, size * 0.5f, h, c);
    PlaySign(w, icon, x + h * 0.5f, size * 0.5f, h, c);
}

}  // namespace

void BuildVolleyControls(World& w, GameObject& strip, UIManager& m) {
    // Right of the strip, under the floor line and above the services' banner; the ball
    // count label stays just under the floor.
    constexpr float kTop = -36.0f;  // the strip starts at 1190
    constexpr float kHeight = 80.0f;
    ui::Button recall = ui::MakeButton(w, strip, "RecallButton", Rect{356, kTop, 164, kHeight},
                                       "Recall", ui::kQuiet, ui::kFontSmall);
    recall.object->SetActive(false);
    m.buttons.recall = recall.button;

    ui::Button fast = ui::MakeButton(w, strip, "FastForwardButton", Rect{536, kTop, 164, kHeight},
                                     "", ui::kSecondary);
    FastForwardIcon(w, *fast.content, kHeight, ui::kText, true);
    m.hudSpeed = &ui::MakeText(w, *fast.content, "Speed", Rect{kHeight - 4, 0, 90, kHeight}, "1x",
                               ui::kFontBody, ui::kText, engine::Align::Left);
    fast.object->SetActive(false);
    m.buttons.fastForward = fast.button;
}

void BuildAutoSpeedSwitch(World& w, GameObject& parent, Rect r, UIManager& m) {
    SwitchParts parts = BuildSwitch(w, parent, r, "AutoSpeed", "Speed-up", FastForwardIcon);
    // Filled while its object is off, so it wakes (and reads the setting) complete.
    parts.object->SetActive(false);
    auto& s = parts.object->AddComponent<Ferrowind::Glimra::AutoSpeedSwitch>();
    s.btn = parts.button;
    s.btnImage = parts.face;
    s.onColor = kSwitchOn;
    s.offColor = kSwitchOff;
    s.onSprite = parts.on;
    s.offSprite = parts.off;
    parts.object->SetActive(true);
    m.buttons.autoSpeed = parts.button;
}

}  // namespace scene
