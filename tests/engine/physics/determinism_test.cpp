// The same scene stepped the same way gives bit-for-bit the same result: replays, the
// autoplay bot and these tests all rely on it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ios>
#include <random>
#include <vector>

#include "engine/physics/collision_world.h"
#include "tests/engine/physics/board_layout.h"

namespace engine::physics {
namespace {

struct Record {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over positions, velocities, events
    long long events = 0;

    void Mix(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    }
    void Mix(Vec2 v) {
        float f[2] = {v.x, v.y};
        Mix(f, sizeof f);
    }
};

Record Simulate(int balls, int steps) {
    testing::BoardLayout board = testing::MakeBoard(12, 45, 77);
    CollisionWorld world(testing::BoardLayout::kCell);
    constexpr int kBallLayer = 1;
    world.SetLayerCollision(kBallLayer, kBallLayer, false);
    std::vector<BodyId> bricks;
    for (const auto& pts : board.bricks) {
        BodyDef def;
        def.type = BodyType::Kinematic;
        BodyId b = world.CreateBody(def);
        world.AddPolygon(b, pts, {});
        bricks.push_back(b);
    }
    for (const auto& pts : board.walls) world.AddPolygon(world.CreateBody({}), pts, {});
    // A trigger strip the balls keep crossing, so trigger events are part of the record.
    BodyId strip = world.CreateBody({});
    ShapeDef trigger;
    trigger.isTrigger = true;
    world.AddBox(strip, {2.8f, 1.2f}, {2.8f, 0.05f}, 0.0f, trigger);

    std::mt19937 rng(2024);
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
    };
    std::vector<BodyId> ids;
    for (int i = 0; i < balls; ++i) {
        BodyDef def;
        def.type = BodyType::Dynamic;
        def.position = board.freeCells[rng() % board.freeCells.size()] +
                       Vec2{uniform(-0.2f, 0.2f), uniform(-0.2f, 0.2f)};
        float angle = uniform(0.0f, 2.0f * kPi);
        def.velocity = Vec2{std::cos(angle), std::sin(angle)} * uniform(15.0f, 40.0f);
        ShapeDef ball;
        ball.layer = kBallLayer;
        BodyId b = world.CreateBody(def);
        world.AddCircle(b, {}, 0.07f, ball);
        ids.push_back(b);
    }

    Record run;
    for (int step = 0; step < steps; ++step) {
        // Every 200 steps the board slides a little, as between turns.
        if (step % 200 == 199)
            for (BodyId b : bricks)
                world.SetTransform(b, world.GetPosition(b) + Vec2{0.0f, -0.01f}, 0.0f);
        world.Step(1.0f / 120.0f);
        for (const PhysicsEvent& e : world.Events()) {
            run.Mix(&e.kind, sizeof e.kind);
            run.Mix(&e.a.index, sizeof e.a.index);
            run.Mix(&e.b.index, sizeof e.b.index);
            run.Mix(e.normal);
            ++run.events;
        }
    }
    for (BodyId b : ids) {
        run.Mix(world.GetPosition(b));
        run.Mix(world.GetLinearVelocity(b));
    }
    return run;
}

TEST(Determinism, SameSceneSameStepsSameHash) {
    Record first = Simulate(150, 1500);
    Record second = Simulate(150, 1500);
    EXPECT_GT(first.events, 1000);  // plenty happened
    EXPECT_EQ(first.events, second.events);
    EXPECT_EQ(first.hash, second.hash);
    // And the hash does see the state: a different length of run differs.
    EXPECT_NE(Simulate(150, 1499).hash, first.hash);
}

// Two runs in one process agree even if both are wrong the same way; a fixed value also
// catches a change of outcome and a build (the browser's) that steps differently.
TEST(Determinism, SharedBoardGivesItsPinnedHash) {
    const Record run = Simulate(150, 1500);
    // A deliberate change of the collision step updates these, saying why in its commit.
    EXPECT_EQ(run.events, 90852);
    EXPECT_EQ(run.hash, 0xd468539c5c5a5da2ull) << std::hex << run.hash;
}

}  // namespace
}  // namespace engine::physics
