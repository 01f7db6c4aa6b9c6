#include "scene/ui_style.h"

#include "screens/button_look.h"

namespace scene::ui {

Button MakeButton(engine::World& world, engine::GameObject& parent, std::string name,
                  engine::Rect r, std::string_view label, engine::Color face, float fontSize,
                  engine::render::Shape shape) {
    Button b;
    b.object = &world.CreateObject(std::move(name), &parent);
    b.button = &b.object->AddComponent<engine::UIButton>(r);
    const engine::Rect local{0, 0, r.width, r.height};
    MakeImage(world, *b.object, "Shadow", engine::Rect{0, kPressDepth, r.width, r.height}, shape,
              kShadow);
    b.face = &MakeImage(world, *b.object, "Face", local, shape, face);
    b.content = &world.CreateObject("Content", b.object);
    auto& content = b.content->AddComponent<engine::UIElement>(local);
    if (!label.empty()) b.label = &MakeText(world, *b.content, "Label", local, label, fontSize);
    auto& look = b.object->AddComponent<ButtonLook>();
    look.button = b.button;
    look.face = b.face;
    look.content = &content;
    look.depth = kPressDepth;
    return b;
}

}  // namespace scene::ui
