#pragma once
// What the scene draws: procedural sprites and world-space text. While live they sit in the
// world's draw list (engine/draw_list.h), which the scene renderer draws in order.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/shapes.h"

namespace engine {

/// A sprite or a label: what the draw list holds.
class Drawable : public Component {
  public:
    enum class Kind : std::uint8_t { Sprite, Label };
    Kind kind() const { return kind_; }
    int sortingOrder;

  protected:
    Drawable(Kind kind, int order) : sortingOrder(order), kind_(kind) {}
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class DrawList;
    Kind kind_;
    bool listed_ = false;
    int slot_ = -1;     // index among the list's placed pieces, -1 while not placed
    int pending_ = -1;  // index among the pieces waiting to be placed, -1 otherwise
};

class SpriteRenderer final : public Drawable {
  public:
    SpriteRenderer(render::Shape shape, Color color, Vec2 size = {1, 1}, int order = 0)
        : Drawable(Kind::Sprite, order), shape(shape), color(color), size(size) {}
    render::Shape shape;
    Color color;
    Vec2 size;              // local units, before the object's scale
    bool additive = false;  // glows add light instead of covering
};

class TextLabel final : public Drawable {
  public:
    TextLabel(std::string_view text, float height, Color color, int order = 10)
        : Drawable(Kind::Label, order), text(text), height(height), color(color) {}
    std::string text;  // short texts stay inside the string's own buffer: no allocation
    float height;      // world units, before the object's scale (y)
    Color color;
    bool bold = true;
};

}  // namespace engine
