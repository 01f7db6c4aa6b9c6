// The world's circle cast: the first shape a swept circle meets, checked against the
// reference library's shape cast on a small board, plus the rules it shares with rays.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/physics/shape_geometry.h"
#include "tests/engine/physics/world_fixture.h"

namespace engine::physics::testing {
namespace {

constexpr float kRadius = 0.09f;  // the game's ball

/// A board of bricks (boxes and triangles) and a pick-up inside the four walls, with the
/// same shapes handed to the reference library.
struct CastBoard : Scene {
    std::vector<ShapeId> ids;
    std::vector<b2PolygonShape> polygons;  // for ids that are polygons
    std::vector<WorldShape> geometry;      // every shape, in the order of ids
    std::vector<int> polygonOf;            // index into polygons, or -1 for the circle
    Vec2 pickUpCenter{2.9f, 3.3f};
    float pickUpRadius = 0.2f;

    CastBoard() {
        const float t = kWallThickness;
        AddBox({kFieldWidth * 0.5f, -t * 0.5f}, {kFieldWidth * 0.5f + t, t * 0.5f}, floor);
        AddBox({-t * 0.5f, kFieldHeight * 0.5f}, {t * 0.5f, kFieldHeight * 0.5f + t}, left);
        AddBox({kFieldWidth + t * 0.5f, kFieldHeight * 0.5f}, {t * 0.5f, kFieldHeight * 0.5f + t},
               right);
        AddBox({kFieldWidth * 0.5f, kFieldHeight + t * 0.5f}, {kFieldWidth * 0.5f + t, t * 0.5f},
               top);
        const float h = 0.95f * kCell * 0.5f;
        for (int column = 0; column < 7; ++column) {
            for (int row = 0; row < 3; ++row) {
                if ((column + row) % 3 == 1) continue;  // gaps to pass through
                const Vec2 c{kCell * (static_cast<float>(column) + 0.5f),
                             kFieldHeight - kCell * (static_cast<float>(row) + 1.5f)};
                if ((column * 3 + row) % 4 == 0) {  // a triangle, right angle at the lower left
                    const std::vector<Vec2> pts = {c + Vec2{-h, -h}, c + Vec2{h, -h},
                                                   c + Vec2{-h, h}};
                    const BodyId b = world.CreateBody(MakeBody(BodyType::Static, {}));
                    Add(world.AddPolygon(b, pts, {}), pts);
                } else {
                    const BodyId b = world.CreateBody(MakeBody(BodyType::Static, c));
                    Add(world.AddBox(b, {}, {h, h}, 0.0f, {}),
                        {c + Vec2{-h, -h}, c + Vec2{h, -h}, c + Vec2{h, h}, c + Vec2{-h, h}});
                }
            }
        }
        const BodyId p = world.CreateBody(MakeBody(BodyType::Static, pickUpCenter));
        ids.push_back(world.AddCircle(p, {}, pickUpRadius, Trigger()));
        polygonOf.push_back(-1);
        geometry.push_back(WorldShape::Circle(pickUpCenter, pickUpRadius));
    }
    void AddBox(Vec2 c, Vec2 half, ShapeId id) {
        Add(id, {c + Vec2{-half.x, -half.y}, c + Vec2{half.x, -half.y}, c + Vec2{half.x, half.y},
                 c + Vec2{-half.x, half.y}});
    }
    void Add(ShapeId id, const std::vector<Vec2>& pts) {
        ids.push_back(id);
        polygonOf.push_back(static_cast<int>(polygons.size()));
        polygons.push_back(ToBox2D(pts));
        geometry.push_back(WorldShape::Polygon(pts.data(), static_cast<int>(pts.size())));
    }
    /// Smallest gap from a circle centre to any shape's surface.
    float Gap(Vec2 p) const {
        float best = 1e9f;
        for (const WorldShape& g : geometry) {
            Vec2 n, q;
            best = std::min(best, SignedDistance(g, p, n, q));
        }
        return best;
    }
    static b2PolygonShape ToBox2D(const std::vector<Vec2>& pts) {
        std::vector<b2Vec2> v;
        for (Vec2 p : pts) v.push_back({p.x, p.y});
        b2PolygonShape shape;
        shape.Set(v.data(), static_cast<int32>(v.size()));
        return shape;
    }

    struct Reference {
        bool hit = false;
        std::size_t index = 0;
        float distance = 0.0f;
    };
    /// The reference's first hit among every shape, by brute force.
    Reference Theirs(Vec2 origin, Vec2 dir, float radius) const {
        constexpr float kReach = 30.0f;
        b2CircleShape ball;
        ball.m_p = {0.0f, 0.0f};
        Reference best;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            b2CircleShape pickUp;
            pickUp.m_p = {pickUpCenter.x, pickUpCenter.y};
            pickUp.m_radius = pickUpRadius;
            b2ShapeCastInput in;
            const int poly = polygonOf[i];
            if (poly >= 0) {
                in.proxyA.Set(&polygons[static_cast<std::size_t>(poly)], 0);
                // Its shape cast stops a slop or two short of the summed radii (found by
                // measuring).
                ball.m_radius = radius + 2.0f * b2_linearSlop - b2_polygonRadius;
            } else {
                in.proxyA.Set(&pickUp, 0);
                ball.m_radius = radius + 2.0f * b2_linearSlop;
            }
            in.proxyB.Set(&ball, 0);
            in.transformA.SetIdentity();
            in.transformB.Set({origin.x, origin.y}, 0.0f);
            in.translationB = {dir.x * kReach, dir.y * kReach};
            b2ShapeCastOutput out;
            if (!b2ShapeCast(&out, &in)) continue;
            const float d = out.lambda * kReach;
            if (!best.hit || d < best.distance) best = {true, i, d};
        }
        return best;
    }
};

// The game's ball, and a circle wider than half a cell, which the cast cannot find by
// walking the cells its edges cross.
TEST(CircleCast, MatchesTheReferenceShapeCastOnABoard) {
    struct Case {
        float radius;
        int minCompared;
    };
    for (const Case c : {Case{kRadius, 550}, Case{0.45f, 250}}) {
        SCOPED_TRACE(c.radius);
        const float radius = c.radius;
        CastBoard board;
        std::mt19937 rng(1107);
        const auto uniform = [&](float lo, float hi) {
            return lo + (hi - lo) * static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f);
        };
        int compared = 0, pickUps = 0, otherShape = 0;
        for (int k = 0; k < 600; ++k) {
            const Vec2 origin{uniform(0.2f, kFieldWidth - 0.2f), uniform(0.2f, 3.8f)};
            if (board.Gap(origin) < radius + 0.01f) continue;  // starts touching something
            const float a = uniform(0.0f, 2.0f * kPi);
            const Vec2 dir{std::cos(a), std::sin(a)};
            const CastBoard::Reference theirs = board.Theirs(origin, dir, radius);
            ASSERT_TRUE(theirs.hit) << "the walls close the board";
            const auto ours = board.world.CircleCast(origin, radius, dir, ~0u);
            ASSERT_TRUE(ours.has_value()) << k;
            ++compared;
            // Where the reference stops, up to its own tolerance of a few slops.
            const float approach = std::max(std::fabs(Dot(dir, ours->normal)), 0.1f);
            EXPECT_NEAR(ours->distance, theirs.distance, 0.006f / approach) << k;
            // Exactly: the centre stops one radius from the nearest surface, having come no
            // closer to any shape on the way.
            EXPECT_NEAR((ours->center - (origin + dir * ours->distance)).Length(), 0.0f, 1e-4f);
            EXPECT_NEAR(board.Gap(ours->center), radius, 2e-4f) << k;
            for (int i = 0; i < 100; ++i) {
                const Vec2 p = origin + dir * (ours->distance * static_cast<float>(i) / 100.0f);
                ASSERT_GT(board.Gap(p), radius - 2e-4f) << k << " at " << i;
            }
            EXPECT_LT(Dot(ours->normal, dir), 1e-4f) << k;  // it faces the incoming circle
            EXPECT_NEAR(ours->normal.Length(), 1.0f, 1e-4f);
            // Only a near tie (a corner shared by two shapes) may pick the other one.
            if (!(ours->shape == board.ids[theirs.index])) ++otherShape;
            pickUps += board.polygonOf[theirs.index] < 0 ? 1 : 0;
        }
        EXPECT_GT(compared, c.minCompared);
        EXPECT_GT(pickUps, 0);
        EXPECT_LT(otherShape, 6);
    }
}

TEST(CircleCast, PassesWhatARayWouldMissButTheBallWouldClip) {
    Scene s;
    const ShapeId brick = s.Brick(BodyType::Static, {2.0f, 4.0f});
    const float h = 0.95f * kCell * 0.5f;
    // A path passing half a radius beside the brick's right face: a ray misses, the ball hits.
    const Vec2 origin{2.0f + h + 0.5f * kRadius, 1.0f};
    EXPECT_FALSE(s.world.RayCast(origin, {0.0f, 1.0f}, ~0u)->shape == brick);
    const auto hit = s.world.CircleCast(origin, kRadius, {0.0f, 1.0f}, ~0u);
    ASSERT_TRUE(hit.has_value());
    EXPECT_TRUE(hit->shape == brick);
    // It meets the corner: the centre stops one radius from it, the normal points from it.
    const Vec2 corner{2.0f + h, 4.0f - h};
    EXPECT_NEAR((hit->center - corner).Length(), kRadius, 1e-4f);
    EXPECT_NEAR((hit->normal - (hit->center - corner).Normalized()).Length(), 0.0f, 1e-3f);
}

// A circle wider than a cell sweeps over cells that neither its centre line nor its edges
// cross: a pick-up lying in one of them is still met, where it touches.
TEST(CircleCast, AWideCircleMeetsWhatLiesBetweenItsCentreLineAndItsEdge) {
    Scene s;
    const Vec2 pickUp{2.5f, 4.0f};
    const BodyId p = s.world.CreateBody(MakeBody(BodyType::Static, pickUp));
    const ShapeId small = s.world.AddCircle(p, {}, 0.1f, Trigger());
    // Walks at x = 0.8, 2.0 and 3.2; the pick-up's cell spans x = 2.4 to 3.2.
    const Vec2 origin{2.0f, 1.5f};
    const float radius = 1.2f;
    const auto hit = s.world.CircleCast(origin, radius, {0.0f, 1.0f}, ~0u);
    ASSERT_TRUE(hit.has_value());
    EXPECT_TRUE(hit->shape == small);
    EXPECT_NEAR(hit->distance, 1.3f, 1e-4f);  // 0.5 aside and 1.2 below: 1.3 from its centre
    EXPECT_NEAR((hit->normal - (hit->center - pickUp) / 1.3f).Length(), 0.0f, 1e-4f);
}

// Moving bodies stay out of the broad phase's grid: the cast looks at them apart, where they
// are after the last step, on the layers asked for, for a narrow circle and a wide one.
TEST(CircleCast, MeetsMovingBodiesWhereTheyAreOnTheirLayers) {
    for (const float radius : {kRadius, 0.45f}) {
        SCOPED_TRACE(radius);
        Scene s;
        const ShapeId ball = s.Ball({2.0f, 3.0f}, {0.5f / kDt, 0.0f}, Solid(1.0f, 2));
        s.Step();  // it moves on by half a unit
        const Vec2 up{0.0f, 1.0f};
        const auto hit = s.world.CircleCast({2.5f, 1.0f}, radius, up, ~0u);
        ASSERT_TRUE(hit.has_value());
        EXPECT_TRUE(hit->shape == ball);
        EXPECT_NEAR(hit->distance, 2.0f - radius - kBallRadius, 1e-4f);
        EXPECT_NEAR((hit->normal - Vec2{0.0f, -1.0f}).Length(), 0.0f, 1e-4f);
        EXPECT_TRUE(s.world.CircleCast({2.5f, 1.0f}, radius, up, ~(1u << 2))->shape == s.top);
        // Where it was is empty now.
        EXPECT_TRUE(s.world.CircleCast({1.5f, 1.0f}, 0.2f, up, ~0u)->shape == s.top);
    }
}

TEST(CircleCast, FollowsTheRaysRulesForLayersTouchingStartsAndDisabledBodies) {
    Scene s;
    ShapeDef onLayer3;
    onLayer3.layer = 3;
    const BodyId post = s.world.CreateBody(MakeBody(BodyType::Static, {2.0f, 3.0f}));
    const ShapeId masked = s.world.AddBox(post, {}, {0.3f, 0.3f}, 0.0f, onLayer3);
    const Vec2 up{0.0f, 1.0f};
    // Masked out, then in.
    EXPECT_TRUE(s.world.CircleCast({2.0f, 1.0f}, kRadius, up, ~(1u << 3))->shape == s.top);
    EXPECT_TRUE(s.world.CircleCast({2.0f, 1.0f}, kRadius, up, ~0u)->shape == masked);
    s.world.SetEnabled(post, false);
    EXPECT_TRUE(s.world.CircleCast({2.0f, 1.0f}, kRadius, up, ~0u)->shape == s.top);
    s.world.SetEnabled(post, true);

    // Starting against the right wall: leaving it or running along it passes the wall,
    // pressing into it hits it at once.
    const Vec2 atWall{kFieldWidth - kRadius, 1.0f};
    const auto away = s.world.CircleCast(atWall, kRadius, {-1.0f, 0.2f}, ~0u);
    ASSERT_TRUE(away.has_value());
    EXPECT_TRUE(away->shape == s.left);
    const auto along = s.world.CircleCast(atWall, kRadius, up, ~0u);
    ASSERT_TRUE(along.has_value());
    EXPECT_TRUE(along->shape == s.top);
    const auto into = s.world.CircleCast(atWall, kRadius, {1.0f, 0.5f}, ~0u);
    ASSERT_TRUE(into.has_value());
    EXPECT_TRUE(into->shape == s.right);
    EXPECT_NEAR(into->distance, 0.0f, 1e-6f);

    // No direction, or an open side: nothing.
    EXPECT_FALSE(s.world.CircleCast({2.0f, 1.0f}, kRadius, {0.0f, 0.0f}, ~0u).has_value());
    s.world.DestroyShape(s.top);
    EXPECT_FALSE(s.world.CircleCast({1.0f, 1.0f}, kRadius, up, ~(1u << 3)).has_value());
}

}  // namespace
}  // namespace engine::physics::testing
