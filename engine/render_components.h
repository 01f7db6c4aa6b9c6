#pragma once
// What the scene draws: procedural sprites and world-space text. The scene renderer walks
// the active ones each frame in sorting order.
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/shapes.h"

namespace engine {

class SpriteRenderer final : public Component {
  public:
    SpriteRenderer(render::Shape shape, Color color, Vec2 size = {1, 1}, int order = 0)
        : shape(shape), color(color), size(size), sortingOrder(order) {}
    render::Shape shape;
    Color color;
    Vec2 size;  // local units, before the object's scale
    int sortingOrder;
    bool additive = false;  // glows add light instead of covering
};

class TextLabel final : public Component {
  public:
    TextLabel(std::string_view text, float height, Color color, int order = 10)
        : text(text), height(height), color(color), sortingOrder(order) {}
    std::string text;  // short texts stay inside the string's own buffer: no allocation
    float height;      // world units, before the object's scale (y)
    Color color;
    int sortingOrder;
    bool bold = true;
};

}  // namespace engine
