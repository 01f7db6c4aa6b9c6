// Our narrow phase checked against the reference library's functions on generated cases:
// corners, faces (triangle hypotenuses included), grazing paths and rays from inside.
#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/physics/shape_geometry.h"

namespace engine::physics {
namespace {

constexpr float kCell = 0.8f;
// Half of a brick that fills 95 % of its cell, 0.95 * 0.8 / 2 = 0.38, the same size MakeBoard
// computes from its own constants, so a change to either has to be repeated in the other.
constexpr float kHalf = 0.95f * kCell * 0.5f;
constexpr float kBall = 0.07f;

// Seeded and independent of the standard library's distributions, so cases never change.
class CaseRandom {
  public:
    explicit CaseRandom(std::uint32_t seed) : engine_(seed) {}
    // Dropping the low 8 bits leaves a 24-bit integer, which a float holds exactly, and dividing
    // by 2^24 = 16777216 maps it to 0 up to just under 1. Each call takes one draw from the
    // engine, so adding or removing a call shifts all the cases after it.
    float Uniform(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
    }
    // Needs n > 0, since the result is a remainder and lies in 0 to n - 1. The cast keeps the
    // arithmetic unsigned, so a large draw can't turn into a negative index.
    int Index(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }

  private:
    std::mt19937 engine_;
};

struct TestPolygon {
    const char* name;
    std::vector<Vec2> points;  // counter-clockwise
};

// Returns fresh vectors on each call; the range-for loops below keep the returned list alive until
// they end, so references to its elements hold for the whole loop. Winding must stay
// counter-clockwise, because BoundaryPoint derives its outward normals from it.
std::vector<TestPolygon> Polygons() {
    Vec2 c{1.3f, -0.7f};  // off the origin so transforms matter
    auto at = [&](float x, float y) { return Vec2{c.x + x, c.y + y}; };
    float h = kHalf;
    float a = 0.4f, ca = std::cos(a), sa = std::sin(a);
    auto rot = [&](float x, float y) { return at(ca * x - sa * y, sa * x + ca * y); };
    return {
        {"box", {at(-h, -h), at(h, -h), at(h, h), at(-h, h)}},
        {"triangle_bl", {at(-h, -h), at(h, -h), at(-h, h)}},
        {"triangle_br", {at(-h, -h), at(h, -h), at(h, h)}},
        {"triangle_tr", {at(h, -h), at(h, h), at(-h, h)}},
        {"triangle_tl", {at(-h, -h), at(h, h), at(-h, h)}},
        {"rotated_box",
         {rot(-h, -h * 0.5f), rot(h, -h * 0.5f), rot(h, h * 0.5f), rot(-h, h * 0.5f)}},
        {"thin_wall", {at(-2.8f, -0.05f), at(2.8f, -0.05f), at(2.8f, 0.05f), at(-2.8f, 0.05f)}},
    };
}

// Set builds its own hull from the points and may start it at another vertex, so the tests compare
// distances, points and normals but not vertex indices. The points are copied, so the local vector
// may go out of scope.
b2PolygonShape ToBox2D(const std::vector<Vec2>& pts) {
    std::vector<b2Vec2> v;
    for (Vec2 p : pts) v.push_back({p.x, p.y});
    b2PolygonShape shape;
    shape.Set(v.data(), static_cast<int32>(v.size()));
    return shape;
}

WorldShape Ours(const std::vector<Vec2>& pts) {
    return WorldShape::Polygon(pts.data(), static_cast<int>(pts.size()));
}

b2Vec2 B2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 Back(b2Vec2 v) {
    return {v.x, v.y};
}

// A point on the boundary: a corner a third of the time, otherwise somewhere on a face.
Vec2 BoundaryPoint(const std::vector<Vec2>& pts, CaseRandom& rng, Vec2& outward) {
    int n = static_cast<int>(pts.size());
    int i = rng.Index(n);
    Vec2 a = pts[i], b = pts[(i + 1) % n];
    // Turning a counter-clockwise edge (dx, dy) into (dy, -dx) points it out of the shape: the
    // box's bottom edge (2h, 0) becomes (0, -2h), which normalizes to (0, -1).
    Vec2 faceNormal = Vec2{b.y - a.y, a.x - b.x}.Normalized();
    if (rng.Index(3) == 0) {
        // Adding n before the remainder keeps the index valid for i = 0, which wraps to the last
        // point.
        Vec2 prev = pts[(i + n - 1) % n];
        Vec2 prevNormal = Vec2{a.y - prev.y, prev.x - a.x}.Normalized();
        // The bisector of the two face normals lies in the region where the corner itself is the
        // nearest feature, so moving out along it by kBall puts a ball exactly in contact with the
        // corner. The box's lower left corner gives (-1, 0) + (0, -1), or about (-0.71, -0.71).
        outward = (faceNormal + prevNormal).Normalized();
        return a;
    }
    outward = faceNormal;
    return a + (b - a) * rng.Uniform(0.0f, 1.0f);
}

// Smallest distance from the moving centre to the shape along the path (dense samples).
float ClosestAlongPath(const WorldShape& s, Vec2 start, Vec2 end) {
    // Both ends are sampled, 4001 points in all. The longest path used here is 2.5, so samples are
    // at most 0.000625 apart and the true minimum is missed by about 0.0003 at worst. That is well
    // inside the 0.003 band the callers discard, so the estimate can't put a case on the wrong
    // side.
    float best = 1e9f;
    for (int i = 0; i <= 4000; ++i) {
        Vec2 n, q;
        best = std::min(best, SignedDistance(s, start + (end - start) * (i / 4000.0f), n, q));
    }
    return best;
}

// Each case sends a ball towards a boundary point, discards paths whose outcome is a matter of
// rounding, then asks both libraries whether and where it stops. Hit or miss must agree exactly;
// stopping points and normals only within tolerances.
TEST(Box2DDifferential, SweptCircleMatchesTimeOfImpact) {
    CaseRandom rng(20240611);
    int compared = 0, hits = 0, grazing = 0;
    for (const TestPolygon& poly : Polygons()) {
        WorldShape ours = Ours(poly.points);
        b2PolygonShape theirs = ToBox2D(poly.points);
        for (int k = 0; k < 300; ++k) {
            Vec2 outward;
            Vec2 target = BoundaryPoint(poly.points, rng, outward);
            // Adding pi reverses the outward direction so the ball heads into the surface, up to
            // 1.4 radians (about 80 degrees) to either side of head-on.
            float angle = std::atan2(outward.y, outward.x) + kPi + rng.Uniform(-1.4f, 1.4f);
            Vec2 dir{std::cos(angle), std::sin(angle)};
            Vec2 side{-dir.y, dir.x};
            // Offsets near +-radius give the grazing paths past corners.
            float offset = rng.Index(2)
                               ? rng.Uniform(-1.6f, 1.6f) * kBall
                               : kBall * (rng.Index(2) ? 1.0f : -1.0f) * rng.Uniform(0.9f, 1.1f);
            // This is a centre position, not a surface point: one radius out from the target the
            // ball just touches it, and the sideways offset then makes the path strike off-centre
            // or slip past.
            Vec2 aim = target + outward * kBall + side * offset;
            Vec2 start = aim - dir * rng.Uniform(0.1f, 1.2f);
            Vec2 end = start + dir * rng.Uniform(0.05f, 2.0f);
            Vec2 n0, q0;
            // A start that already overlaps would be reported as neither touching nor separated
            // and would trip the state assertion below, so only starts with a clear gap are kept.
            if (SignedDistance(ours, start, n0, q0) <= kBall + 0.01f) continue;
            float closest = ClosestAlongPath(ours, start, end);
            if (std::fabs(closest - kBall) < 0.003f) continue;  // too close to call either way
            // Counts near misses as well as shallow hits, those whose closest approach is between
            // 0.003 and 0.03 away from the radius.
            if (std::fabs(closest - kBall) < 0.03f) ++grazing;

            b2TOIInput in;
            in.proxyA.Set(&theirs, 0);
            b2CircleShape ball;
            // The time of impact search stops when the cores are the sum of both radii less three
            // slops apart, and the polygon brings a skin radius of its own. With a slop of 0.005
            // and a skin of 0.01 the ball gets 0.075, the sum is 0.085 and the target distance is
            // 0.07, which is kBall.
            ball.m_radius =
                kBall + 3.0f * b2_linearSlop - b2_polygonRadius;  // hit at distance kBall
            in.proxyB.Set(&ball, 0);
            // The polygon's points are already in world space, so its sweep stays at the origin
            // without rotation. The ball's sweep runs from start to end, which makes out.t a
            // fraction of the same segment as hit.fraction.
            in.sweepA = {b2Vec2(0, 0), b2Vec2(0, 0), b2Vec2(0, 0), 0, 0, 0};
            in.sweepB = {b2Vec2(0, 0), B2(start), B2(end), 0, 0, 0};
            in.tMax = 1.0f;
            b2TOIOutput out;
            b2TimeOfImpact(&out, &in);
            ASSERT_TRUE(out.state == b2TOIOutput::e_touching ||
                        out.state == b2TOIOutput::e_separated)
                << poly.name << " case " << k;
            bool theirHit = out.state == b2TOIOutput::e_touching;

            SweepHit hit;
            bool ourHit = SweepCircle(start, end - start, kBall, ours, hit);
            ASSERT_EQ(ourHit, theirHit) << poly.name << " case " << k << " closest " << closest;
            ++compared;
            if (!ourHit) continue;
            ++hits;
            Vec2 ourCenter = start + (end - start) * hit.fraction;
            Vec2 theirCenter = start + (end - start) * out.t;
            Vec2 n, q;
            float dist = SignedDistance(ours, ourCenter, n, q);
            // Checks our stop on its own terms, so an error can't hide behind the looser
            // comparison with the reference position.
            EXPECT_NEAR(dist, kBall, 2e-4f) << poly.name << " case " << k;
            // Both stop where the gap is the radius; along the path that allows more slack
            // the more the path runs parallel to the surface.
            float approach = std::max(std::fabs(Dot(dir, hit.normal)), 0.05f);
            // Head-on the positions may differ by 0.0015; the floor of 0.05 on the approach limits
            // the allowance to 0.03 for paths nearly parallel to the surface.
            EXPECT_LT((ourCenter - theirCenter).Length(), 0.0015f / approach)
                << poly.name << " case " << k;

            // Our impact normal is the reference contact normal at the same spot.
            b2CircleShape probe;
            probe.m_p = B2(ourCenter);
            // With the polygon's skin added back, the contact distance is 0.071. The extra 0.001
            // covers the 0.0002 tolerance on our stopping distance, so the reference still finds a
            // contact to take the normal from.
            probe.m_radius = kBall + 1e-3f - b2_polygonRadius;
            b2Manifold m;
            b2Transform id;
            id.SetIdentity();
            b2CollidePolygonAndCircle(&m, &theirs, id, &probe, id);
            ASSERT_EQ(m.pointCount, 1) << poly.name << " case " << k;
            b2WorldManifold wm;
            wm.Initialize(&m, id, theirs.m_radius, id, probe.m_radius);
            EXPECT_LT((Back(wm.normal) - hit.normal).Length(), 2e-3f) << poly.name << " case " << k;
        }
    }
    // Of 7 shapes with 300 cases each, 2100 in all, more than 1500 must survive the skips. These
    // floors make the test fail if a change to the generator leaves it comparing little or
    // nothing.
    EXPECT_GT(compared, 1500);
    EXPECT_GT(hits, 500);
    EXPECT_GT(grazing, 100);
}

// Same scheme as the polygon sweep, but the contact normal has a closed form, so it is checked
// against the line of centres instead of a reference manifold.
TEST(Box2DDifferential, SweptCircleAgainstCircleMatchesTimeOfImpact) {
    CaseRandom rng(77);
    int compared = 0, hits = 0;
    const float pickup = 0.2f;
    WorldShape ours = WorldShape::Circle({0.4f, 0.3f}, pickup);
    for (int k = 0; k < 500; ++k) {
        float angle = rng.Uniform(0.0f, 2.0f * kPi);
        Vec2 dir{std::cos(angle), std::sin(angle)};
        Vec2 side{-dir.y, dir.x};
        // The centres touch at 0.2 + 0.07 = 0.27, and the path's sideways offset reaches 1.2 times
        // that, 0.324, so the set contains both hits and clean misses.
        Vec2 aim = ours.center + side * rng.Uniform(-1.2f, 1.2f) * (pickup + kBall);
        Vec2 start = aim - dir * rng.Uniform(0.3f, 1.5f);
        Vec2 end = start + dir * rng.Uniform(0.05f, 2.5f);
        if ((start - ours.center).Length() <= pickup + kBall + 0.01f) continue;
        float closest = ClosestAlongPath(ours, start, end);
        if (std::fabs(closest - kBall) < 0.003f) continue;

        b2CircleShape a, b;
        a.m_radius = pickup;
        // Circles have no skin, so nothing is subtracted here: 0.2 + 0.085 less three slops of
        // 0.005 gives the wanted centre distance of 0.27.
        b.m_radius = kBall + 3.0f * b2_linearSlop;
        b2TOIInput in;
        in.proxyA.Set(&a, 0);
        in.proxyB.Set(&b, 0);
        in.sweepA = {b2Vec2(0, 0), B2(ours.center), B2(ours.center), 0, 0, 0};
        in.sweepB = {b2Vec2(0, 0), B2(start), B2(end), 0, 0, 0};
        in.tMax = 1.0f;
        b2TOIOutput out;
        b2TimeOfImpact(&out, &in);
        bool theirHit = out.state == b2TOIOutput::e_touching;
        SweepHit hit;
        bool ourHit = SweepCircle(start, end - start, kBall, ours, hit);
        ASSERT_EQ(ourHit, theirHit) << "case " << k;
        ++compared;
        if (!ourHit) continue;
        ++hits;
        Vec2 ourCenter = start + (end - start) * hit.fraction;
        Vec2 theirCenter = start + (end - start) * out.t;
        float approach = std::max(std::fabs(Dot(dir, hit.normal)), 0.05f);
        EXPECT_LT((ourCenter - theirCenter).Length(), 0.0015f / approach) << "case " << k;
        EXPECT_LT((hit.normal - (ourCenter - ours.center).Normalized()).Length(), 1e-4f);
    }
    EXPECT_GT(compared, 400);
    EXPECT_GT(hits, 150);
}

// Compares static overlap rather than motion: same touching decision, then same normal, contact
// point and separation.
TEST(Box2DDifferential, PolygonCircleManifoldMatches) {
    CaseRandom rng(31337);
    b2Transform id;
    id.SetIdentity();
    int touching = 0;
    for (const TestPolygon& poly : Polygons()) {
        WorldShape ours = Ours(poly.points);
        b2PolygonShape theirs = ToBox2D(poly.points);
        for (int k = 0; k < 300; ++k) {
            Vec2 outward;
            Vec2 target = BoundaryPoint(poly.points, rng, outward);
            float angle = rng.Uniform(0.0f, 2.0f * kPi);
            // Places the centre from 0.6 radii inside the boundary to 1.6 radii outside, then
            // jitters it by up to half a radius, so deep, shallow and separated cases all occur.
            Vec2 center = target + outward * rng.Uniform(-0.6f, 1.6f) * kBall +
                          Vec2{std::cos(angle), std::sin(angle)} * rng.Uniform(0.0f, 0.5f) * kBall;
            Vec2 n, q;
            float dist = SignedDistance(ours, center, n, q);
            // Within 0.0001 of exact contact, rounding alone may decide whether the two touch, so
            // such cases are left out.
            if (std::fabs(dist - kBall) < 1e-4f) continue;

            b2CircleShape ball;
            ball.m_p = B2(center);
            ball.m_radius = kBall - b2_polygonRadius;  // its polygon skin makes up the rest
            b2Manifold m;
            b2CollidePolygonAndCircle(&m, &theirs, id, &ball, id);
            Manifold mine;
            bool ourHit = CollidePolygonCircle(ours, WorldShape::Circle(center, kBall), 0.0f, mine);
            ASSERT_EQ(ourHit, m.pointCount == 1) << poly.name << " case " << k << " dist " << dist;
            if (!ourHit) continue;
            ++touching;
            b2WorldManifold wm;
            wm.Initialize(&m, id, theirs.m_radius, id, ball.m_radius);
            EXPECT_LT((Back(wm.normal) - mine.normal).Length(), 1e-4f)
                << poly.name << " case " << k;
            // Their skin moves both surfaces out by the polygon radius, so the midpoint too.
            Vec2 theirPoint = Back(wm.points[0]) - mine.normal * b2_polygonRadius;
            EXPECT_LT((theirPoint - mine.points[0]).Length(), 1e-4f) << poly.name << " case " << k;
            // Separation needs no skin correction: the polygon's surface moves out by the skin and
            // the ball's shrinks by the same amount, so the gap between them is unchanged.
            EXPECT_NEAR(wm.separations[0], mine.separation, 1e-4f) << poly.name << " case " << k;
        }
    }
    EXPECT_GT(touching, 600);
}

TEST(Box2DDifferential, CircleCircleManifoldMatches) {
    CaseRandom rng(5);
    b2Transform id;
    id.SetIdentity();
    int touching = 0;
    for (int k = 0; k < 500; ++k) {
        WorldShape a =
            WorldShape::Circle({rng.Uniform(-1, 1), rng.Uniform(-1, 1)}, rng.Uniform(0.05f, 0.4f));
        // Centre distances from deep overlap to well apart, so about half the cases touch.
        float rb = rng.Uniform(0.05f, 0.4f);
        float angle = rng.Uniform(0.0f, 2.0f * kPi);
        // The lower factor of 0.05 keeps the centres at least 0.005 apart, since coinciding
        // centres would leave the normal undefined. Factors below 1 overlap.
        float gap = (a.radius + rb) * rng.Uniform(0.05f, 2.0f);
        WorldShape b =
            WorldShape::Circle(a.center + Vec2{std::cos(angle), std::sin(angle)} * gap, rb);
        if (std::fabs((a.center - b.center).Length() - a.radius - b.radius) < 1e-4f) continue;
        b2CircleShape ca, cb;
        ca.m_p = B2(a.center);
        ca.m_radius = a.radius;
        cb.m_p = B2(b.center);
        cb.m_radius = b.radius;
        b2Manifold m;
        b2CollideCircles(&m, &ca, id, &cb, id);
        Manifold mine;
        bool ourHit = CollideCircles(a, b, 0.0f, mine);
        ASSERT_EQ(ourHit, m.pointCount == 1) << "case " << k;
        if (!ourHit) continue;
        ++touching;
        b2WorldManifold wm;
        wm.Initialize(&m, id, ca.m_radius, id, cb.m_radius);
        EXPECT_LT((Back(wm.normal) - mine.normal).Length(), 1e-4f) << "case " << k;
        // Unlike the polygon case, the radii are passed unchanged, so the contact midpoints can be
        // compared directly.
        EXPECT_LT((Back(wm.points[0]) - mine.points[0]).Length(), 1e-4f) << "case " << k;
    }
    EXPECT_GT(touching, 150);
}

TEST(Box2DDifferential, RayCastsMatch) {
    CaseRandom rng(99);
    b2Transform id;
    id.SetIdentity();
    int hits = 0, inside = 0;
    // The direction must be a unit vector, so that the reference's fraction times the length is a
    // distance comparable with ours. A failed ASSERT_EQ in here leaves only the lambda; the
    // calling loop goes on to its next case.
    auto check = [&](const b2Shape& theirs, const WorldShape& ours, Vec2 origin, Vec2 dir,
                     float length, const char* name, int k) {
        b2RayCastInput in{B2(origin), B2(origin + dir * length), 1.0f};
        b2RayCastOutput out;
        bool theirHit = theirs.RayCast(&out, in, id, 0);
        RayResult mine;
        bool ourHit = RayCastShape(ours, origin, dir, length, mine);
        ASSERT_EQ(ourHit, theirHit) << name << " case " << k;
        if (!ourHit) return;
        ++hits;
        EXPECT_NEAR(mine.distance, out.fraction * length, 1e-4f) << name << " case " << k;
        EXPECT_LT((mine.normal - Back(out.normal)).Length(), 1e-4f) << name << " case " << k;
    };
    for (const TestPolygon& poly : Polygons()) {
        WorldShape ours = Ours(poly.points);
        b2PolygonShape theirs = ToBox2D(poly.points);
        for (int k = 0; k < 300; ++k) {
            Vec2 outward;
            Vec2 target = BoundaryPoint(poly.points, rng, outward);
            // From outside toward the boundary, slightly beside corners, or from inside.
            Vec2 origin = rng.Index(5) == 0 ? ours.center + Vec2{rng.Uniform(-0.1f, 0.1f),
                                                                 rng.Uniform(-0.1f, 0.1f)}
                                            : target + Vec2{rng.Uniform(-2, 2), rng.Uniform(-2, 2)};
            Vec2 aim = target + Vec2{-outward.y, outward.x} * rng.Uniform(-0.02f, 0.02f);
            Vec2 dir = (aim - origin).Normalized();
            Vec2 n, q;
            // Counted by actual distance, not by which branch chose the origin, as an offset from
            // the target can also land inside. The reference reports no hit for rays that start
            // inside a shape, and ours has to agree.
            if (SignedDistance(ours, origin, n, q) < 0.0f) ++inside;
            if (std::fabs(SignedDistance(ours, origin, n, q)) < 1e-4f) continue;
            // Skip rays that pass a corner within rounding distance: either answer is right.
            bool nearCorner = false;
            // With a unit direction the cross product is the corner's distance from the ray's
            // whole line. Corners behind the origin or past the end are rejected too, which only
            // costs a few cases.
            for (Vec2 v : poly.points) nearCorner |= std::fabs(Cross(dir, v - origin)) < 1e-4f;
            if (nearCorner) continue;
            // Lengths from 0.5 to 4 let some rays end before the shape, so the range limit is
            // compared as well.
            check(theirs, ours, origin, dir, rng.Uniform(0.5f, 4.0f), poly.name, k);
        }
    }
    WorldShape ours = WorldShape::Circle({0.2f, -0.4f}, 0.25f);
    b2CircleShape theirs;
    theirs.m_p = B2(ours.center);
    theirs.m_radius = ours.radius;
    for (int k = 0; k < 300; ++k) {
        Vec2 origin = ours.center + Vec2{rng.Uniform(-1, 1), rng.Uniform(-1, 1)};
        Vec2 dir = (ours.center + Vec2{rng.Uniform(-0.3f, 0.3f), rng.Uniform(-0.3f, 0.3f)} - origin)
                       .Normalized();
        Vec2 n, q;
        float d = SignedDistance(ours, origin, n, q);
        if (d < 0.0f) ++inside;
        // Skips origins on the circle and lines that are tangent to it, where the distance from
        // the centre to the line equals the radius and rounding decides the answer.
        if (std::fabs(d) < 1e-4f ||
            std::fabs(std::fabs(Cross(dir, ours.center - origin)) - ours.radius) < 1e-4f)
            continue;
        // An origin is at most about 1.41 from the centre, so a length of 3 reaches the circle
        // whenever the ray points at it, and only direction and origin decide the result.
        check(theirs, ours, origin, dir, 3.0f, "circle", k);
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(inside, 200);
}

}  // namespace
}  // namespace engine::physics
