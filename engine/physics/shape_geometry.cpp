/*
 * Answers geometric questions about circles and convex polygons already placed in world space:
 * whether two shapes touch within a margin, how far a point is from a shape, and where a ray or a
 * moving circle first meets one. Polygon tests rest on the outward face normals that
 * WorldShape::Polygon computes, so its points must run counter-clockwise. Both circle sweeps go
 * through SweepOrTouch, which shrinks the moving circle to a point and grows the target by its
 * radius. No state is kept between calls; results come back through reference parameters and the
 * return value.
 */
#include "engine/physics/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {
namespace {

// Single-precision machine epsilon, used as an absolute limit: lengths at or below it are too
// short to divide by for a direction.
constexpr float kEpsilon = 1.1920929e-7f;

// The edge (1, 0) along the bottom of a box gives (0, -1), which points down and out.
Vec2 Perp(Vec2 v) {
    return {v.y, -v.x};
}  // outward normal of a counter-clockwise edge

// Ray (start + t * delta, t in [0, maxFraction]) against a circle the start lies outside of.
bool RayCircle(Vec2 start, Vec2 delta, float maxFraction, Vec2 center, float radius,
               float& fraction, Vec2& normal) {
    // Solves |s + t * delta| = radius with everything scaled by rr, so division waits until a hit
    // is certain. With s = (-3, 0), delta = (4, 0) and radius 1: b = 8, c = -12, rr = 16, sigma =
    // 16, a = 8 and fraction = 0.5, which puts the point at (-1, 0).
    Vec2 s = start - center;
    float b = Dot(s, s) - radius * radius;
    float c = Dot(s, delta);
    float rr = Dot(delta, delta);
    float sigma = c * c - rr * b;
    // A negative sigma means the line misses the circle; the second test keeps a motionless ray
    // from dividing by zero below.
    if (sigma < 0.0f || rr < kEpsilon * kEpsilon) return false;
    float a = -(c + std::sqrt(sigma));
    // The smaller root is the entry point. It is negative when the circle lies behind the start.
    if (a < 0.0f || a > maxFraction * rr) return false;
    fraction = a / rr;
    normal = (s + delta * fraction).Normalized();
    return true;
}

// Separating face of `a` against the vertices of `b`: the largest of each face's smallest gap.
float MaxSeparation(const WorldShape& a, const WorldShape& b, int& edge) {
    // Starting from the lowest float lets overlapping shapes, whose gaps are all negative, still
    // pick a face. A positive result is a real gap along that normal.
    float best = -std::numeric_limits<float>::max();
    edge = 0;
    for (int i = 0; i < a.count; ++i) {
        float minGap = std::numeric_limits<float>::max();
        for (int j = 0; j < b.count; ++j)
            minGap = std::min(minGap, Dot(a.normals[i], b.vertices[j] - a.vertices[i]));
        if (minGap > best) {
            best = minGap;
            edge = i;
        }
    }
    return best;
}

// Keeps the part of segment v[0]-v[1] where Dot(n, x) <= offset; false if nothing is left.
bool ClipSegment(Vec2 v[2], Vec2 n, float offset) {
    float d0 = Dot(n, v[0]) - offset;
    float d1 = Dot(n, v[1]) - offset;
    if (d0 > 0.0f && d1 > 0.0f) return false;
    // Opposite signs mean the segment crosses the line. With d0 = 1 and d1 = -3 the cut lies a
    // quarter of the way along, and it replaces the end on the positive side.
    if (d0 * d1 < 0.0f) {
        Vec2 cut = v[0] + (v[1] - v[0]) * (d0 / (d0 - d1));
        if (d0 > 0.0f)
            v[0] = cut;
        else
            v[1] = cut;
    }
    return true;
}

// The first touch of a circle moving from `start` by `delta`, or `touching` (with the outward
// normal in `out.normal`) when it starts within `radius`. Only a start close to the polygon
// pays for the exact distance: the usual far start is settled by the face clipping alone.
bool SweepOrTouch(Vec2 start, Vec2 delta, float radius, const WorldShape& target, SweepHit& out,
                  bool& touching) {
    touching = false;
    if (target.isCircle) {
        Vec2 d = start - target.center;
        float reach = target.radius + radius;
        // Returning false with `touching` set leaves it to the caller to decide whether a contact
        // at the start counts.
        if (d.SqrLength() <= reach * reach) {
            touching = true;
            float len = d.Length();
            // Coinciding centres give no direction, so up stands in and the normal stays unit
            // length.
            out.normal = len > kEpsilon ? d / len : Vec2{0.0f, 1.0f};
            return false;
        }
        return RayCircle(start, delta, 1.0f, target.center, reach, out.fraction, out.normal);
    }

    // Clip against the polygon's faces pushed out by the radius; corners are rounded below.
    float lower = 0.0f, upper = 1.0f;
    // Stays -1 unless the start lies outside at least one pushed-out face.
    int index = -1;
    for (int i = 0; i < target.count; ++i) {
        float num = Dot(target.normals[i], target.vertices[i] - start) + radius;
        float den = Dot(target.normals[i], delta);
        if (den == 0.0f) {
            // Moving parallel to a face while beyond it can never bring the circle into contact.
            if (num < 0.0f) return false;
        } else if (den < 0.0f && num < lower * den) {
            // The latest entry over the faces wins. For a face at x = 1 facing +x, radius 0.5,
            // start x = 4 and delta (-5, 0): num = -2.5, den = -5, so lower = 0.5 and the centre
            // stops at x = 1.5.
            lower = num / den;
            index = i;
        } else if (den > 0.0f && num < upper * den) {
            upper = num / den;
        }
        if (upper < lower) return false;
    }
    Vec2 corner;
    if (index >= 0) {
        Vec2 v1 = target.vertices[index];
        Vec2 edge = target.vertices[(index + 1) % target.count] - v1;
        // The pushed-out face is flat only between the edge's ends. Past them the circle can meet
        // just the corner, which the ray test at the end treats as a circle of this radius.
        float along = Dot(start + delta * lower - v1, edge);
        if (along >= 0.0f && along <= Dot(edge, edge)) {
            out.fraction = lower;
            out.normal = target.normals[index];
            return true;
        }
        corner = along < 0.0f ? v1 : v1 + edge;
    } else {
        // Inside every pushed-out face: touching already, or in a corner's zone.
        Vec2 normal;
        // Also fills `corner` with the closest point. Within every pushed-out face yet further
        // than the radius, that point is a vertex, as the ray test below needs.
        if (SignedDistance(target, start, normal, corner) <= radius) {
            touching = true;
            out.normal = normal;
            return false;
        }
    }
    return RayCircle(start, delta, 1.0f, corner, radius, out.fraction, out.normal);
}

}  // namespace

WorldShape WorldShape::Circle(Vec2 center, float radius) {
    WorldShape s;
    s.isCircle = true;
    s.center = center;
    s.radius = radius;
    return s;
}

// Points past kMaxPolygonVertices are dropped. Normal i belongs to the edge from vertex i to the
// next, wrapping at the end, and the centre is the plain average of the vertices.
WorldShape WorldShape::Polygon(const Vec2* points, int count) {
    WorldShape s;
    s.isCircle = false;
    s.count = std::min(count, kMaxPolygonVertices);
    Vec2 sum;
    for (int i = 0; i < s.count; ++i) {
        s.vertices[i] = points[i];
        sum += points[i];
    }
    for (int i = 0; i < s.count; ++i)
        s.normals[i] = Perp(s.vertices[(i + 1) % s.count] - s.vertices[i]).Normalized();
    s.center = s.count > 0 ? sum / static_cast<float>(s.count) : Vec2{};
    return s;
}

Aabb WorldShape::Bounds() const {
    if (isCircle)
        return {{center.x - radius, center.y - radius}, {center.x + radius, center.y + radius}};
    Aabb box{vertices[0], vertices[0]};
    for (int i = 1; i < count; ++i) {
        box.min = {std::min(box.min.x, vertices[i].x), std::min(box.min.y, vertices[i].y)};
        box.max = {std::max(box.max.x, vertices[i].x), std::max(box.max.y, vertices[i].y)};
    }
    return box;
}

// The normal points from a to b, and separation is negative when they overlap. Two unit circles
// 1.5 apart give separation -0.5 and a point 0.75 from a's centre, midway between the two
// surfaces.
bool CollideCircles(const WorldShape& a, const WorldShape& b, float margin, Manifold& out) {
    Vec2 d = b.center - a.center;
    float dist2 = d.SqrLength();
    float reach = a.radius + b.radius + margin;
    if (dist2 > reach * reach) return false;
    float dist = std::sqrt(dist2);
    out.normal = dist > kEpsilon ? d / dist : Vec2{0.0f, 1.0f};
    out.separation = dist - a.radius - b.radius;
    out.points[0] = (a.center + out.normal * a.radius + b.center - out.normal * b.radius) * 0.5f;
    out.pointCount = 1;
    return true;
}

bool CollidePolygonCircle(const WorldShape& poly, const WorldShape& circle, float margin,
                          Manifold& out) {
    Vec2 c = circle.center;
    float r = circle.radius;
    float separation = -std::numeric_limits<float>::max();
    int face = 0;
    for (int i = 0; i < poly.count; ++i) {
        float s = Dot(poly.normals[i], c - poly.vertices[i]);
        // One face further away than the radius plus margin is enough to prove the shapes apart.
        if (s > r + margin) return false;
        if (s > separation) {
            separation = s;
            face = i;
        }
    }
    Vec2 v1 = poly.vertices[face];
    Vec2 v2 = poly.vertices[(face + 1) % poly.count];
    Vec2 onPoly;
    float dist;
    if (separation < kEpsilon) {  // centre inside: push out through the nearest face
        out.normal = poly.normals[face];
        onPoly = c - out.normal * separation;
        dist = separation;
    } else if (Dot(c - v1, v2 - v1) <= 0.0f || Dot(c - v2, v1 - v2) <= 0.0f) {
        Vec2 v = Dot(c - v1, v2 - v1) <= 0.0f ? v1 : v2;
        dist = (c - v).Length();
        // Passing the face tests is not enough near a corner: a centre 0.9 beyond both faces of a
        // box corner is about 1.27 from the vertex, out of reach for radius 1.
        if (dist > r + margin) return false;
        out.normal = (c - v) / dist;
        onPoly = v;
    } else {
        out.normal = poly.normals[face];
        onPoly = c - out.normal * separation;
        dist = separation;
    }
    out.separation = dist - r;
    out.points[0] = (onPoly + c - out.normal * r) * 0.5f;
    out.pointCount = 1;
    return true;
}

// Takes the face of least overlap as reference, then clips the other polygon's most opposed edge
// to that face's width to find up to two points.
bool CollidePolygons(const WorldShape& a, const WorldShape& b, float margin, Manifold& out) {
    int edgeA = 0, edgeB = 0;
    float sepA = MaxSeparation(a, b, edgeA);
    if (sepA > margin) return false;
    float sepB = MaxSeparation(b, a, edgeB);
    if (sepB > margin) return false;

    // Prefer a's face unless b's is clearly better, so near-ties do not flicker.
    bool flip = sepB > sepA + 0.0005f;
    const WorldShape& ref = flip ? b : a;
    const WorldShape& inc = flip ? a : b;
    int refEdge = flip ? edgeB : edgeA;
    Vec2 n = ref.normals[refEdge];

    int incEdge = 0;
    float minDot = std::numeric_limits<float>::max();
    for (int i = 0; i < inc.count; ++i) {
        float d = Dot(n, inc.normals[i]);
        if (d < minDot) {
            minDot = d;
            incEdge = i;
        }
    }
    Vec2 seg[2] = {inc.vertices[incEdge], inc.vertices[(incEdge + 1) % inc.count]};
    Vec2 r1 = ref.vertices[refEdge];
    Vec2 r2 = ref.vertices[(refEdge + 1) % ref.count];
    Vec2 tangent = (r2 - r1).Normalized();

    // n points out of the reference polygon, so it is negated when that is b, keeping the result
    // directed from a to b.
    out.normal = flip ? -n : n;
    out.separation = std::max(sepA, sepB);
    out.pointCount = 0;
    // Nothing left beside the reference face still counts as a touch, so callers can receive true
    // with pointCount 0.
    if (!ClipSegment(seg, -tangent, -Dot(tangent, r1)) ||
        !ClipSegment(seg, tangent, Dot(tangent, r2)))
        return true;
    for (Vec2 p : seg) {
        // Each point moves halfway back to the reference face: at s = -0.2 it shifts 0.1 along n.
        // Points further out than the margin are dropped.
        float s = Dot(n, p - r1);
        if (s <= margin && out.pointCount < 2) out.points[out.pointCount++] = p - n * (0.5f * s);
    }
    return true;
}

bool Collide(const WorldShape& a, const WorldShape& b, float margin, Manifold& out) {
    if (a.isCircle && b.isCircle) return CollideCircles(a, b, margin, out);
    if (!a.isCircle && !b.isCircle) return CollidePolygons(a, b, margin, out);
    if (!a.isCircle) return CollidePolygonCircle(a, b, margin, out);
    // The polygon has to come first, so the arguments are swapped and the normal is turned back to
    // run from a to b.
    if (!CollidePolygonCircle(b, a, margin, out)) return false;
    out.normal = -out.normal;
    return true;
}

// Negative inside the shape. In a box reaching x = 1, the point (0.8, 0) gives -0.2, normal (1, 0)
// and closest point (1, 0).
float SignedDistance(const WorldShape& s, Vec2 p, Vec2& normal, Vec2& closest) {
    if (s.isCircle) {
        Vec2 d = p - s.center;
        float len = d.Length();
        normal = len > kEpsilon ? d / len : Vec2{0.0f, 1.0f};
        closest = s.center + normal * s.radius;
        return len - s.radius;
    }
    // The face of largest separation borders the closest feature of a convex polygon.
    float separation = -std::numeric_limits<float>::max();
    int face = 0;
    for (int i = 0; i < s.count; ++i) {
        float d = Dot(s.normals[i], p - s.vertices[i]);
        if (d > separation) {
            separation = d;
            face = i;
        }
    }
    Vec2 v1 = s.vertices[face];
    Vec2 v2 = s.vertices[(face + 1) % s.count];
    if (separation > 0.0f) {
        bool beforeV1 = Dot(p - v1, v2 - v1) <= 0.0f;
        if (beforeV1 || Dot(p - v2, v1 - v2) <= 0.0f) {
            Vec2 v = beforeV1 ? v1 : v2;
            float len = (p - v).Length();
            normal = (p - v) / len;
            closest = v;
            return len;
        }
    }
    normal = s.normals[face];
    closest = p - normal * separation;
    return separation;
}

// `direction` must be unit length: the circle branch leaves its squared length out of the
// quadratic and returns the root as a distance.
bool RayCastShape(const WorldShape& s, Vec2 origin, Vec2 direction, float maxDistance,
                  RayResult& out) {
    if (s.isCircle) {
        Vec2 d = origin - s.center;
        float b = Dot(d, d) - s.radius * s.radius;
        float c = Dot(d, direction);
        float sigma = c * c - b;
        if (sigma < 0.0f) return false;
        float a = -(c + std::sqrt(sigma));
        // An origin inside the circle makes the entry root negative, so the shape is ignored.
        if (a < 0.0f || a > maxDistance) return false;
        out.distance = a;
        out.normal = (d + direction * a).Normalized();
        return true;
    }
    float lower = 0.0f, upper = maxDistance;
    int index = -1;
    for (int i = 0; i < s.count; ++i) {
        float num = Dot(s.normals[i], s.vertices[i] - origin);
        float den = Dot(s.normals[i], direction);
        if (den == 0.0f) {
            if (num < 0.0f) return false;
        } else if (den < 0.0f && num < lower * den) {
            lower = num / den;
            index = i;
        } else if (den > 0.0f && num < upper * den) {
            upper = num / den;
        }
        if (upper < lower) return false;
    }
    // No face was entered from outside, so the origin is within the polygon and the shape is
    // ignored, as for circles.
    if (index < 0) return false;
    out.distance = lower;
    out.normal = s.normals[index];
    return true;
}

bool SweepCircle(Vec2 start, Vec2 delta, float radius, const WorldShape& target, SweepHit& out) {
    bool touching;
    if (SweepOrTouch(start, delta, radius, target, out, touching)) return true;
    // Already touching: only a move further in is an impact; moving off is free.
    if (!touching || Dot(delta, out.normal) >= -1e-6f * delta.Length()) return false;
    // The limit scales with the length of the move, so rounding while sliding along a wall does
    // not count as an impact. The normal was already set by the touching test.
    out.fraction = 0.0f;
    return true;
}

// Unlike SweepCircle, a circle that starts in contact counts whichever way it moves, with fraction
// 0. The fraction is also 0 on a miss, so check the return value first.
bool SweepCircleTouches(Vec2 start, Vec2 delta, float radius, const WorldShape& target,
                        float& fraction) {
    SweepHit hit;
    bool touching;
    if (SweepOrTouch(start, delta, radius, target, hit, touching)) {
        fraction = hit.fraction;
        return true;
    }
    fraction = 0.0f;
    return touching;
}

}  // namespace engine::physics
