// Many fast balls among bricks for a million ball-steps: none may leave the field or sink
// into a shape. PLINKSTONE_AUDIT_BALL_STEPS shortens it (sanitizer builds).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/physics/collision_world.h"
#include "engine/physics/shape_geometry.h"
#include "tests/engine/physics/board_layout.h"

namespace engine::physics {
namespace {

// Unset, non-numeric, zero or negative values all fall back to the million. The caller divides by
// its 100 balls, so a value below 100 would give no steps and fail the impacts check.
long long AuditBallSteps() {
    const char* env = std::getenv("PLINKSTONE_AUDIT_BALL_STEPS");
    long long n = env ? std::atoll(env) : 0;
    return n > 0 ? n : 1000000;
}

TEST(TunnellingAudit, FastBallsStayInsideAndNeverSinkIn) {
    constexpr int kBalls = 100;
    constexpr float kRadius = 0.07f;
    constexpr float kDt = 1.0f / 120.0f;
    constexpr int kBallLayer = 1;
    testing::BoardLayout board = testing::MakeBoard(12, 45, 4242);

    CollisionWorld world(testing::BoardLayout::kCell);
    // Balls pass through one another, so bricks and walls are all they can hit, and only those are
    // measured below.
    world.SetLayerCollision(kBallLayer, kBallLayer, false);
    std::vector<WorldShape> solids;
    // The same points go to the world and to `solids`, so overlap is measured apart from the
    // world's own collision results. This relies on the default body leaving the points where they
    // are.
    for (const auto* list : {&board.bricks, &board.walls})
        for (const auto& pts : *list) {
            BodyId b = world.CreateBody({});
            world.AddPolygon(b, pts, {});
            solids.push_back(WorldShape::Polygon(pts.data(), static_cast<int>(pts.size())));
        }

    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) {
        // The top 24 bits fit a float exactly, and dividing by 2^24 keeps the fraction below 1.
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
    };
    std::vector<BodyId> balls;
    for (int i = 0; i < kBalls; ++i) {
        Vec2 cell = board.freeCells[rng() % board.freeCells.size()];
        float angle = uniform(0.0f, 2.0f * kPi);
        float speed = uniform(15.0f, 100.0f);
        // Braces evaluate left to right, so x is always drawn before y; reordering draws would
        // change every later ball.
        Vec2 at = cell + Vec2{uniform(-0.25f, 0.25f), uniform(-0.25f, 0.25f)};
        BodyDef def;
        def.type = BodyType::Dynamic;
        def.position = at;
        def.velocity = Vec2{std::cos(angle), std::sin(angle)} * speed;
        BodyId b = world.CreateBody(def);
        ShapeDef ball;
        ball.layer = kBallLayer;
        world.AddCircle(b, {}, kRadius, ball);
        balls.push_back(b);
    }

    // By default 1000000 / 100 = 10000 steps.
    const long long steps = AuditBallSteps() / kBalls;
    float deepest = 0.0f;
    long long escaped = 0, impacts = 0;
    for (long long step = 0; step < steps; ++step) {
        world.Step(kDt);
        for (const PhysicsEvent& e : world.Events()) impacts += e.kind == EventKind::ContactBegin;
        for (BodyId b : balls) {
            Vec2 p = world.GetPosition(b);
            // This tests the centre, and counts a ball again on every step it spends outside.
            if (p.x < 0.0f || p.x > board.width || p.y < 0.0f || p.y > board.height) ++escaped;
            for (const WorldShape& s : solids) {
                Vec2 n, q;
                // A centre 0.07 from a surface just touches, giving 0; at 0.06 the overlap is
                // 0.01, the most allowed below.
                deepest = std::max(deepest, kRadius - SignedDistance(s, p, n, q));
            }
        }
    }
    EXPECT_EQ(escaped, 0);
    EXPECT_LE(deepest, 0.01f);
    EXPECT_GT(impacts, steps);  // the balls really were bouncing around, not stuck
    std::printf("ball-steps %lld, impacts %lld, deepest overlap %.6f\n", steps * kBalls, impacts,
                deepest);
}

}  // namespace
}  // namespace engine::physics

namespace engine::physics {
namespace {

// The stuck rescue adds 5 units/s every 18 s, and far beyond: at no speed may a ball cross a
// thin wall or a triangle's faces, however it comes in, and its speed stays what it was.
TEST(TunnellingAudit, NoSpeedCrossesThinWallsOrTriangleFaces) {
    constexpr float kRadius = 0.07f;
    constexpr float kThin = 0.02f;  // much thinner than a step's travel at any of these speeds
    const float speeds[] = {15.0f, 20.0f, 35.0f, 65.0f, 115.0f, 300.0f, 1000.0f};
    const Vec2 triangle[] = {{0.7f, 0.7f}, {1.3f, 0.7f}, {0.7f, 1.3f}};
    const WorldShape tri = WorldShape::Polygon(triangle, 3);
    for (float speed : speeds) {
        for (int a = 0; a < 24; ++a) {
            // Each speed and angle gets a fresh world, so no case inherits another's state.
            CollisionWorld world(0.8f);
            auto wall = [&](Vec2 c, Vec2 h) { world.AddBox(world.CreateBody({}), c, h, 0.0f, {}); };
            // Half extents: this wall spans y from -0.04 to 0, its inner face exactly on the
            // field's edge. The extra length makes the walls overlap at the corners, leaving no
            // gap.
            wall({1.0f, -kThin}, {1.0f + 2.0f * kThin, kThin});
            wall({1.0f, 2.0f + kThin}, {1.0f + 2.0f * kThin, kThin});
            wall({-kThin, 1.0f}, {kThin, 1.0f + 2.0f * kThin});
            wall({2.0f + kThin, 1.0f}, {kThin, 1.0f + 2.0f * kThin});
            world.AddPolygon(world.CreateBody({}), triangle, {});
            // Angles are 15 degrees apart, starting at 5.55, so no ball sets off along an axis or
            // a 45-degree diagonal.
            float angle = 2.0f * kPi * (static_cast<float>(a) + 0.37f) / 24.0f;
            BodyDef def;
            def.type = BodyType::Dynamic;
            def.position = {1.6f, 1.6f};
            def.velocity = Vec2{std::cos(angle), std::sin(angle)} * speed;
            BodyId ball = world.CreateBody(def);
            world.AddCircle(ball, {}, kRadius, {});
            float deepest = 0.0f;
            for (int step = 0; step < 240; ++step) {
                world.Step(1.0f / 120.0f);
                Vec2 p = world.GetPosition(ball);
                // At speed 1000 a step covers about 8.3 units, four times the box's width, so one
                // step can need several bounces.
                ASSERT_TRUE(p.x > 0.0f && p.x < 2.0f && p.y > 0.0f && p.y < 2.0f)
                    << "speed " << speed << " angle " << a << " step " << step;
                Vec2 n, q;
                deepest = std::max(deepest, kRadius - SignedDistance(tri, p, n, q));
            }
            EXPECT_LE(deepest, 0.01f) << "speed " << speed << " angle " << a;
            // The tolerance scales with speed: 0.0015 at 15, 0.1 at 1000. Checking after all 240
            // steps lets small losses per bounce add up and show.
            EXPECT_NEAR(world.GetLinearVelocity(ball).Length(), speed, speed * 1e-4f)
                << "speed " << speed << " angle " << a;
        }
    }
}

}  // namespace
}  // namespace engine::physics
