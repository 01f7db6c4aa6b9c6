/*
 * Assembles a round settings switch from a shared button, a coloured plate, two alternative icons
 * and a caption. The caller's drawing function is run once per state, and the pieces are handed
 * back in SwitchParts, so that the receiver decides which icon and plate colour to show.
 */
#include "scene/switch_button.h"

#include "scene/ui_style.h"

namespace scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::World;
using engine::render::Shape;

constexpr float kDisc = 150.0f;

/// The "off" cross-out: a bar across the icon.
void Slash(World& w, GameObject& icon, float size, Color c) {
    // For a 150 square the bar covers 25 to 125 across and 70 to 80 down, centred before it is
    // turned.
    auto& bar = ui::MakeImage(w, icon, "Slash", Rect{size * 0.5f - 50, size * 0.5f - 5, 100, 10},
                              Shape::RoundedRect, c);
    bar.rotation = 45.0f;
}

}  // namespace

SwitchParts BuildSwitch(World& w, GameObject& parent, Rect r, const std::string& name,
                        const char* caption, SwitchIcon drawIcon) {
    SwitchParts p;
    GameObject& holder = w.CreateObject(name + "Switch", &parent);
    holder.AddComponent<engine::UIElement>(r);
    ui::Button b =
        ui::MakeButton(w, holder, name + "Button", Rect{(r.width - kDisc) * 0.5f, 0, kDisc, kDisc},
                       "", ui::kQuiet, ui::kFontButton, Shape::Circle);
    // The switch's own plate, inside the face (the button's look owns the face colour).
    p.face = &ui::MakeImage(w, *b.content, "Plate", Rect{10, 10, kDisc - 20, kDisc - 20},
                            Shape::Circle, kSwitchOn);
    // State 0 is on, state 1 is off.
    for (int state = 0; state < 2; ++state) {
        GameObject& icon = w.CreateObject(state == 0 ? "On" : "Off", b.content);
        icon.AddComponent<engine::UIElement>(Rect{0, 0, kDisc, kDisc});
        // The ink is chosen per plate: the bright on colour gets kInk, the dark off colour gets
        // kText.
        drawIcon(w, icon, kDisc, ui::LabelInkOn(state == 0 ? kSwitchOn : kSwitchOff), state == 0);
        if (state == 1) Slash(w, icon, kDisc, engine::Hex(0xff6b8b));
        (state == 0 ? p.on : p.off) = &icon;
    }
    ui::MakeText(w, holder, "Caption", Rect{0, kDisc + 20, r.width, 50}, caption, ui::kFontBody,
                 ui::kTextDim);
    p.button = b.button;
    p.object = b.object;
    return p;
}

}  // namespace scene
