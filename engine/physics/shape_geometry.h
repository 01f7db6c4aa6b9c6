#pragma once
// World-space shape geometry and the narrow phase: overlap manifolds, ray casts and swept
// circles. Kept free of the world's bookkeeping so it can be checked case by case.
#include "engine/math.h"

namespace engine::physics {

inline constexpr int kMaxPolygonVertices = 8;

struct Aabb {
    Vec2 min;
    Vec2 max;
    constexpr bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
    constexpr Aabb Expanded(float m) const {
        return {{min.x - m, min.y - m}, {max.x + m, max.y + m}};
    }
};

/// A circle or a convex counter-clockwise polygon, already placed in the world.
struct WorldShape {
    bool isCircle = true;
    Vec2 center;          // circle
    float radius = 0.0f;  // circle
    int count = 0;        // polygon
    Vec2 vertices[kMaxPolygonVertices];
    Vec2 normals[kMaxPolygonVertices];

    static WorldShape Circle(Vec2 center, float radius);
    /// `points` must be convex and counter-clockwise; at most kMaxPolygonVertices.
    static WorldShape Polygon(const Vec2* points, int count);
    Aabb Bounds() const;
};

/// Contact between two shapes. `normal` is unit length and points from the first shape to the
/// second; points lie midway between the two surfaces.
struct Manifold {
    Vec2 normal;
    Vec2 points[2];
    int pointCount = 0;
    float separation = 0.0f;  // negative when overlapping
};

/// True when the shapes are closer than `margin` (overlap included).
bool Collide(const WorldShape& a, const WorldShape& b, float margin, Manifold& out);
bool CollideCircles(const WorldShape& a, const WorldShape& b, float margin, Manifold& out);
bool CollidePolygonCircle(const WorldShape& poly, const WorldShape& circle, float margin,
                          Manifold& out);
bool CollidePolygons(const WorldShape& a, const WorldShape& b, float margin, Manifold& out);

/// Signed distance from `p` to the shape's surface (negative inside); `normal` points out of
/// the shape at the closest surface point.
float SignedDistance(const WorldShape& s, Vec2 p, Vec2& normal, Vec2& closest);

struct RayResult {
    float distance = 0.0f;
    Vec2 normal;
};

/// Ray from `origin` along unit `direction` up to `maxDistance`. A ray starting inside the
/// shape misses it.
bool RayCastShape(const WorldShape& s, Vec2 origin, Vec2 direction, float maxDistance,
                  RayResult& out);

struct SweepHit {
    float fraction = 0.0f;  // of `delta`
    Vec2 normal;            // from the target toward the circle
};

/// First moment a circle of `radius` whose centre moves from `start` by `delta` touches
/// `target`. A circle already touching counts as hit at 0 only while moving further in.
bool SweepCircle(Vec2 start, Vec2 delta, float radius, const WorldShape& target, SweepHit& out);

/// Like SweepCircle but also true when the circle starts inside (at fraction 0), whatever
/// its direction: what a trigger needs to know.
bool SweepCircleTouches(Vec2 start, Vec2 delta, float radius, const WorldShape& target,
                        float& fraction);

}  // namespace engine::physics
