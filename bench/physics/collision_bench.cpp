// One physics step of N balls in flight on a full board, our world beside the reference
// library's world on the same bodies. Allocations are counted by replacing operator new.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "engine/physics/collision_world.h"
#include "tests/physics/board_layout.h"

namespace {
std::atomic<long long> g_allocations{0};
}

// The replacements pair malloc with free themselves; GCC cannot see that once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using engine::Vec2;
using engine::physics::testing::BoardLayout;

constexpr float kDt = 1.0f / 120.0f;
constexpr float kRadius = 0.07f;
constexpr float kSpeed = 15.0f;
constexpr int kWarmupSteps = 240;

// 63 bricks over 7 columns with room between them for the balls to fly.
const BoardLayout& Board() {
    static const BoardLayout board = engine::physics::testing::MakeBoard(16, 63, 2024);
    return board;
}

struct BallStart {
    Vec2 position;
    Vec2 velocity;
};

std::vector<BallStart> BallStarts(int n) {
    std::mt19937 rng(99);
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
    };
    const BoardLayout& board = Board();
    std::vector<BallStart> starts;
    for (int i = 0; i < n; ++i) {
        Vec2 cell = board.freeCells[rng() % board.freeCells.size()];
        float angle = uniform(0.0f, 2.0f * engine::kPi);
        starts.push_back({cell + Vec2{uniform(-0.25f, 0.25f), uniform(-0.25f, 0.25f)},
                          Vec2{std::cos(angle), std::sin(angle)} * kSpeed});
    }
    return starts;
}

void Report(benchmark::State& state, long long allocations, int balls) {
    auto steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["ns_per_ball_step"] = benchmark::Counter(
        steps * balls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CollisionStep(benchmark::State& state) {
    using namespace engine::physics;
    const int n = static_cast<int>(state.range(0));
    CollisionWorld world(BoardLayout::kCell);
    constexpr int kBallLayer = 1;
    world.SetLayerCollision(kBallLayer, kBallLayer, false);
    for (const auto* list : {&Board().bricks, &Board().walls})
        for (const auto& pts : *list) world.AddPolygon(world.CreateBody({}), pts, {});
    for (const BallStart& b : BallStarts(n)) {
        BodyDef def;
        def.type = BodyType::Dynamic;
        def.position = b.position;
        def.velocity = b.velocity;
        BodyId id = world.CreateBody(def);
        ShapeDef ball;
        ball.layer = kBallLayer;
        world.AddCircle(id, {}, kRadius, ball);
    }
    for (int i = 0; i < kWarmupSteps; ++i) world.Step(kDt);

    long long before = g_allocations.load();
    for (auto _ : state) {
        world.Step(kDt);
        benchmark::DoNotOptimize(world.Events().data());
    }
    Report(state, g_allocations.load() - before, n);
}

void BM_Box2DWorldStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    b2World world(b2Vec2(0.0f, 0.0f));
    world.SetContinuousPhysics(true);
    for (const auto* list : {&Board().bricks, &Board().walls})
        for (const auto& pts : *list) {
            b2BodyDef def;
            b2Body* body = world.CreateBody(&def);
            std::vector<b2Vec2> v;
            for (Vec2 p : pts) v.push_back({p.x, p.y});
            b2PolygonShape shape;
            shape.Set(v.data(), static_cast<int32>(v.size()));
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.restitution = 1.0f;
            fd.friction = 0.0f;
            body->CreateFixture(&fd);
        }
    for (const BallStart& b : BallStarts(n)) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.bullet = true;
        def.position = {b.position.x, b.position.y};
        def.linearVelocity = {b.velocity.x, b.velocity.y};
        def.fixedRotation = true;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = kRadius;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.density = 1.0f;
        fd.restitution = 1.0f;
        fd.friction = 0.0f;
        fd.filter.categoryBits = 0x0002;
        fd.filter.maskBits = 0xFFFF & ~0x0002;  // balls never touch balls
        body->CreateFixture(&fd);
    }
    for (int i = 0; i < kWarmupSteps; ++i) world.Step(kDt, 8, 3);

    long long before = g_allocations.load();
    for (auto _ : state) {
        world.Step(kDt, 8, 3);
        benchmark::DoNotOptimize(world.GetContactCount());
    }
    Report(state, g_allocations.load() - before, n);
}

BENCHMARK(BM_CollisionStep)->Arg(1)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000);
BENCHMARK(BM_Box2DWorldStep)->Arg(1)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
