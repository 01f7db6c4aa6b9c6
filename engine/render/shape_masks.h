#pragma once
// CPU rasterisation of the white shape masks the renderer uploads when a shape is first drawn.
// Everything here is plain arithmetic so it also runs on the web build unchanged.
#include <cstdint>
#include <vector>

#include "engine/render/shapes.h"

namespace engine::render {

/// Corner radius of RoundedRect as a fraction of the drawn rectangle's shorter side.
inline constexpr float kRoundedRectCorner = 0.2f;
/// Ring line thickness as a fraction of the ring's diameter.
inline constexpr float kRingThickness = 0.12f;

/// 9-slice masks keep their corner in a square of this fraction of the texture's side;
/// the rest between the corners is uniform along one axis so it can stretch freely.
inline constexpr float kNineSliceCorner = 0.375f;

/// Shapes drawn as nine pieces (the corners keep their size, edges and middle stretch).
constexpr bool IsNineSlice(Shape s) {
    return s == Shape::RoundedRect || s == Shape::Capsule || s == Shape::Beam;
}

/// Fills `out` with size*size coverage values (0..255), row 0 at the top.
/// Capsule shares RoundedRect's mask; Rect is solid.
void RasterizeShapeMask(Shape s, int size, std::vector<std::uint8_t>& out);

}  // namespace engine::render
