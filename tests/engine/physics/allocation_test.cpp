// Once a scene is steady, a step allocates nothing: not while balls bounce, not while the
// board slides, not while triggers and contacts come and go. Counted with a replaced
// operator new for this test program.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/collision_world.h"
#include "tests/engine/physics/board_layout.h"
#include "tests/support/allocation_counter.h"

namespace engine::physics {
namespace {

TEST(Allocation, SteadyStepsAllocateNothing) {
    testing::BoardLayout board = testing::MakeBoard(12, 45, 5);
    CollisionWorld world(testing::BoardLayout::kCell);
    constexpr int kBallLayer = 1, kGreenLayer = 2;
    world.SetLayerCollision(kBallLayer, kBallLayer, false);
    world.SetLayerCollision(kGreenLayer, kBallLayer, false);
    world.SetGravity({0.0f, -9.8f});
    const std::vector<BodyId> bricks = testing::AddBoard(world, board);
    BodyDef zoneDef;
    zoneDef.position = {2.8f, 0.5f};
    BodyId zone = world.CreateBody(zoneDef);
    ShapeDef trigger;
    trigger.isTrigger = true;
    world.AddBox(zone, {}, {2.7f, 0.3f}, 0.0f, trigger);

    std::mt19937 rng(3);
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 400; ++i) {
        BodyDef def;
        def.type = BodyType::Dynamic;
        def.position = board.freeCells[rng() % board.freeCells.size()];
        float angle = uniform(0.0f, 2.0f * kPi);
        def.velocity = Vec2{std::cos(angle), std::sin(angle)} * 15.0f;
        ShapeDef ball;
        ball.layer = kBallLayer;
        world.AddCircle(world.CreateBody(def), {}, 0.07f, ball);
    }
    // Falling trigger balls that land on the floor and rest there.
    for (int i = 0; i < 20; ++i) {
        BodyDef def;
        def.type = BodyType::Dynamic;
        def.position = {0.3f + 0.25f * static_cast<float>(i), 6.0f};
        def.gravityScale = 1.0f;
        ShapeDef green;
        green.layer = kGreenLayer;
        green.isTrigger = true;
        green.restitution = 0.0f;
        world.AddCircle(world.CreateBody(def), {}, 0.07f, green);
    }

    auto run = [&](int steps, int from) {
        for (int step = from; step < from + steps; ++step) {
            // The board slides down a hair every few steps and the launcher zone twitches.
            if (step % 4 == 0)
                for (BodyId b : bricks)
                    world.SetTransform(b, world.GetPosition(b) + Vec2{0.0f, -0.0005f}, 0.0f);
            world.SetTransform(zone, {2.8f, 0.5f + 0.01f * static_cast<float>(step % 2)}, 0.0f);
            world.Step(1.0f / 120.0f);
        }
    };
    run(1200, 0);  // warm up: every list reaches its working size
    long long before = alloccount::Count();
    run(1200, 1200);
    EXPECT_EQ(alloccount::Count() - before, 0);
    EXPECT_FALSE(world.Events().empty());
}

}  // namespace
}  // namespace engine::physics
