#pragma once
// The shared board run: balls let loose among a seeded board's bricks, stepped the same way
// every time, summed up in one hash. Its pinned outcome is checked by the native tests and by
// the browser build (tests/web/physics_hash.cpp), so both builds must step alike.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/physics/collision_world.h"
#include "tests/engine/physics/board_layout.h"

namespace engine::physics::testing {

struct RunRecord {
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

// What the run gives with these: a deliberate change of the collision step updates them,
// saying why in its commit.
inline constexpr int kPinnedBalls = 150;
inline constexpr int kPinnedSteps = 1500;
inline constexpr long long kPinnedEvents = 87679;
inline constexpr std::uint64_t kPinnedHash = 0x009cacf2e729c702ull;

inline RunRecord RunSharedBoard(int balls, int steps) {
    BoardLayout board = MakeBoard(12, 45, 77);
    CollisionWorld world(BoardLayout::kCell);
    constexpr int kBallLayer = 1;
    world.SetLayerCollision(kBallLayer, kBallLayer, false);
    const std::vector<BodyId> bricks = AddBoard(world, board);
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
        // One draw per statement: the two sides of a `+` are evaluated in no fixed order, and
        // compilers differ (the browser's took the offset first).
        const Vec2 cell = board.freeCells[rng() % board.freeCells.size()];
        def.position = cell + Vec2{uniform(-0.2f, 0.2f), uniform(-0.2f, 0.2f)};
        // A direction without the maths library: its sine and cosine may differ by an ulp
        // from one build's library to another's; a square root never does.
        Vec2 dir;
        do {
            dir = Vec2{uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f)};
        } while (dir.SqrLength() < 0.01f || dir.SqrLength() > 1.0f);
        def.velocity = dir.Normalized() * uniform(15.0f, 40.0f);
        ShapeDef ball;
        ball.layer = kBallLayer;
        BodyId b = world.CreateBody(def);
        world.AddCircle(b, {}, 0.07f, ball);
        ids.push_back(b);
    }

    RunRecord run;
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

}  // namespace engine::physics::testing
