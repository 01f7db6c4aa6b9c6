/*
 * Holds the contrast arithmetic that picks readable label colours, and the button builder that
 * uses it. MakeButton stacks shadow, face and content, then hands face and content to a ButtonLook
 * that moves them on a press.
 */
#include "scene/ui_style.h"

#include <algorithm>
#include <cmath>

#include "screens/button_look.h"

namespace scene::ui {
namespace {
// Undoes the sRGB curve, since luminance has to be summed from linear light.
float Linear(float channel) {
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}
float Luminance(engine::Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}
}  // namespace

float ContrastRatio(engine::Color fore, engine::Color back) {
    // A see-through colour is seen mixed with what is behind it.
    const engine::Color seen = engine::Lerp(back, fore.WithAlpha(1.0f), fore.a);
    // The 0.05 keeps the division away from zero and caps the ratio: white on black gives 1.05 /
    // 0.05 = 21.
    const float a = Luminance(seen) + 0.05f;
    const float b = Luminance(back) + 0.05f;
    // Larger over smaller, so the order of light and dark does not matter.
    return std::max(a, b) / std::min(a, b);
}

engine::Color LabelInkOn(engine::Color face) {
    return ContrastRatio(kText, face) >= 4.5f ? kText : kInk;
}

Button MakeButton(engine::World& world, engine::GameObject& parent, std::string name,
                  engine::Rect r, std::string_view label, engine::Color face, float fontSize,
                  engine::render::Shape shape) {
    Button b;
    b.object = &world.CreateObject(std::move(name), &parent);
    b.button = &b.object->AddComponent<engine::UIButton>(r);
    const engine::Rect local{0, 0, r.width, r.height};
    // Lies kPressDepth lower than the face, so a pressed face lands exactly on it.
    MakeImage(world, *b.object, "Shadow", engine::Rect{0, kPressDepth, r.width, r.height}, shape,
              kShadow);
    b.face = &MakeImage(world, *b.object, "Face", local, shape, face);
    b.content = &world.CreateObject("Content", b.object);
    auto& content = b.content->AddComponent<engine::UIElement>(local);
    if (!label.empty()) {
        // Without a label, b.label stays null and callers have to check it.
        b.label = &MakeText(world, *b.content, "Label", local, label, fontSize, LabelInkOn(face));
    }
    auto& look = b.object->AddComponent<ButtonLook>();
    look.button = b.button;
    look.face = b.face;
    look.content = &content;
    look.depth = kPressDepth;
    return b;
}

}  // namespace scene::ui
