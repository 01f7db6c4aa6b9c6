#pragma once
// The procedural shapes the renderer can draw, and how a text is aligned. Shared by the scene
// components and the renderer, so it depends on nothing.
#include <cstdint>

namespace engine::render {

enum class Shape : std::uint8_t {
    Rect,
    RoundedRect,  ///< corner radius kRoundedRectCorner x shorter side, drawn 9-slice so any aspect
                  ///< keeps round corners
    RoundedSquare,  ///< one texture, softer corners; stretches with the rectangle
    Circle,
    Ring,        ///< outline, thickness kRingThickness x diameter
    SoftCircle,  ///< radial glow falloff
    Triangle,    ///< right triangle filling the lower-left half of its square, rounded corners
    Star,        ///< 5-point, tip up, slightly rounded
    Capsule,     ///< stadium: the shorter side is fully round
    Beam,        ///< soft glowing bar with round soft ends, any length
};
inline constexpr int kShapeCount = 10;

/// Where a text sits across its box.
enum class Align : std::uint8_t { Left, Center, Right };

}  // namespace engine::render
