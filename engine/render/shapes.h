#pragma once
// The procedural shapes the renderer can draw. Shared by the scene components and the
// renderer, so it depends on nothing.
#include <cstdint>

namespace engine::render {

enum class Shape : std::uint8_t {
    Rect,
    RoundedRect,    // fixed corner radius whatever the aspect
    RoundedSquare,  // corners scale with the size
    Circle,
    Ring,
    SoftCircle,     // radial glow
    Triangle,       // right triangle over the lower-left half of the unit square
    Star,           // five points
    Capsule,
    Beam,           // soft-edged horizontal bar
};

}  // namespace engine::render
