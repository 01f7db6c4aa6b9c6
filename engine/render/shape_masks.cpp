#include "engine/render/shape_masks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::render {
namespace {

struct P {
    float x, y;
};

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

/// Signed distance to a closed polygon (negative inside), in the polygon's units.
template <std::size_t N>
float PolygonDistance(P p, const std::array<P, N>& v) {
    float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    float sign = 1.0f;
    for (std::size_t i = 0, j = N - 1; i < N; j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = p.x - v[i].x, wy = p.y - v[i].y;
        const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

/// Rounded box centred in the unit square with half-size 0.5: distance past the
/// inner (unrounded) box, which is what both the hard and the soft 9-slice masks need.
float DistanceOutsideInnerBox(P p, float radius) {
    const float qx = std::max(std::fabs(p.x - 0.5f) - (0.5f - radius), 0.0f);
    const float qy = std::max(std::fabs(p.y - 0.5f) - (0.5f - radius), 0.0f);
    return Length(qx, qy);
}

float RoundedBoxDistance(P p, float radius) {
    const float qx = std::fabs(p.x - 0.5f) - (0.5f - radius);
    const float qy = std::fabs(p.y - 0.5f) - (0.5f - radius);
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           radius;
}

float Smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

std::array<P, 3> RoundedTriangleCore(float r) {
    // The lower-left half (texture y down): legs x = 0 and y = 1, hypotenuse y = x.
    // Shrunk by r so that growing it back by r lands the legs exactly on the square's edges.
    const float s = r * std::sqrt(2.0f);
    return {P{r, r + s}, P{r, 1.0f - r}, P{1.0f - r - s, 1.0f - r}};
}

std::array<P, 10> StarPolygon(float outer, float innerRatio) {
    std::array<P, 10> v{};
    // Tip up; shifted so the star's bounding box is centred, not its circumcircle.
    const float shift = outer * (1.0f - std::cos(36.0f * 3.14159265f / 180.0f)) * 0.5f;
    for (int i = 0; i < 10; ++i) {
        const float a = (-90.0f + 36.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        const float rad = (i % 2 == 0) ? outer : outer * innerRatio;
        v[static_cast<std::size_t>(i)] =
            P{0.5f + rad * std::cos(a), 0.5f + shift + rad * std::sin(a)};
    }
    return v;
}

/// Box-filtered edge: a signed distance in texels to coverage.
float EdgeCoverage(float distanceTexels) {
    return std::clamp(0.5f - distanceTexels, 0.0f, 1.0f);
}

}  // namespace

void RasterizeShapeMask(Shape s, int size, std::vector<std::uint8_t>& out) {
    out.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    const float texels = static_cast<float>(size);
    const float texel = 1.0f / texels;

    constexpr float kTriangleRound = 0.06f;
    constexpr float kStarRound = 0.035f;
    const auto triangle = RoundedTriangleCore(kTriangleRound);
    const auto star = StarPolygon(0.5f - kStarRound - 1.5f * texel, 0.5f);

    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const P p{(static_cast<float>(x) + 0.5f) * texel,
                      (static_cast<float>(y) + 0.5f) * texel};
            const float r = Length(p.x - 0.5f, p.y - 0.5f);
            float a = 0.0f;
            switch (s) {
                case Shape::Rect:
                    a = 1.0f;
                    break;
                case Shape::RoundedRect:
                case Shape::Capsule:
                    a = EdgeCoverage(RoundedBoxDistance(p, kNineSliceCorner) * texels);
                    break;
                case Shape::RoundedSquare:
                    a = EdgeCoverage(RoundedBoxDistance(p, 0.24f) * texels);
                    break;
                case Shape::Circle:
                    a = EdgeCoverage((r - 0.5f) * texels + 0.5f);
                    break;
                case Shape::Ring: {
                    const float half = kRingThickness * 0.5f;
                    a = EdgeCoverage((std::fabs(r - (0.5f - half)) - half) * texels + 0.5f);
                    break;
                }
                case Shape::SoftCircle: {
                    const float q = std::min(r * 2.0f, 1.0f);
                    const float t = 1.0f - q * q;
                    a = t * t * t;
                    break;
                }
                case Shape::Triangle:
                    a = EdgeCoverage((PolygonDistance(p, triangle) - kTriangleRound) * texels);
                    break;
                case Shape::Star:
                    a = EdgeCoverage((PolygonDistance(p, star) - kStarRound) * texels);
                    break;
                case Shape::Beam: {
                    // 0 on the centre line, 1 at the edge: a hot core inside a fading halo.
                    const float d = std::min(
                        DistanceOutsideInnerBox(p, kNineSliceCorner) / kNineSliceCorner, 1.0f);
                    const float core = 1.0f - Smoothstep(0.2f, 0.36f, d);
                    const float halo = 0.6f * (1.0f - d) * (1.0f - d);
                    a = std::max(core, halo);
                    break;
                }
            }
            out[static_cast<std::size_t>(y * size + x)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
        }
    }
}

}  // namespace engine::render
