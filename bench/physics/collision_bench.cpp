// One physics step of N balls in flight on a full board, our world beside the reference
// library's world on the same bodies. Allocations are counted by replacing operator new.
//
// The scene is the game's, on both sides:
// - the play field as the board scene lays it out (MakeGameBoard): 7 columns across the
//   5.625-unit view, 9 rows, thin walls; 42 bricks fill the seven upper rows but for one cell
//   a row on average (a full 7 x 9 field would leave nowhere to fly), squares and triangles
//   by the game's weights; the launcher's row and the one above it stay free;
// - balls of the game's radius (0.08 scaled by the launcher's 1.4 x 0.80, so 0.09) at
//   the game's 15 units/s, spread over the free cells; balls never touch balls;
// - the game's fixed step, 1/120 s, one Step per iteration;
// - ours: a world made as the scene glue makes it (0.8-unit broad-phase cells, no anchor);
// - the reference: Box2D's defaults as a game would use them: continuous collision on (its
//   time of impact keeps the balls out of the static bricks and walls; the bullet flag only
//   adds dynamic-versus-dynamic sweeps, which the filter rules out here, so it is left off),
//   8 velocity and 3 position iterations, sleeping allowed (a ball at 15 units/s never
//   sleeps), restitution 1 and no friction so the balls keep their speed, no rotation, no
//   contact listener (ours buffers its events; the reference's bare step is its cheapest).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/collision_world.h"
#include "tests/engine/physics/board_layout.h"
#include "tests/support/allocation_counter.h"

namespace {

using engine::Vec2;
using engine::physics::testing::BoardLayout;

constexpr float kDt = 1.0f / 120.0f;
constexpr float kRadius = 0.09f;
constexpr float kSpeed = 15.0f;
constexpr int kWarmupSteps = 240;

const BoardLayout& Board() {
    static const BoardLayout board = engine::physics::testing::MakeGameBoard(42, 2024);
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

// Balls outside the field after the run: a lost ball flies on in empty space, cheaply, so
// a side that loses balls would look faster than it is.
bool Outside(float x, float y) {
    const BoardLayout& b = Board();
    return std::fabs(x) > 0.5f * b.width || std::fabs(y) > 0.5f * b.height;
}

void Report(benchmark::State& state, long long allocations, int balls, int lost) {
    auto steps = static_cast<double>(state.iterations());
    state.counters["balls_lost"] = lost;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["ns_per_ball_step"] = benchmark::Counter(
        steps * balls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CollisionStep(benchmark::State& state) {
    using namespace engine::physics;
    const int n = static_cast<int>(state.range(0));
    CollisionWorld world(0.8f);  // as engine/world.cpp makes it
    constexpr int kBallLayer = 1;
    world.SetLayerCollision(kBallLayer, kBallLayer, false);
    std::vector<BodyId> ids;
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
        ids.push_back(id);
    }
    for (int i = 0; i < kWarmupSteps; ++i) world.Step(kDt);

    long long before = alloccount::Count();
    for (auto _ : state) {
        world.Step(kDt);
        benchmark::DoNotOptimize(world.Events().data());
    }
    long long allocations = alloccount::Count() - before;
    int lost = 0;
    for (BodyId id : ids) lost += Outside(world.GetPosition(id).x, world.GetPosition(id).y);
    Report(state, allocations, n, lost);
}

void BM_Box2DWorldStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    b2World world(b2Vec2(0.0f, 0.0f));
    std::vector<b2Body*> balls;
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
        balls.push_back(body);
    }
    for (int i = 0; i < kWarmupSteps; ++i) world.Step(kDt, 8, 3);

    long long before = alloccount::Count();
    for (auto _ : state) {
        world.Step(kDt, 8, 3);
        benchmark::DoNotOptimize(world.GetContactCount());
    }
    long long allocations = alloccount::Count() - before;
    int lost = 0;
    for (const b2Body* ball : balls) lost += Outside(ball->GetPosition().x, ball->GetPosition().y);
    Report(state, allocations, n, lost);
}

// The aim preview's and the autoplay bot's ray casts on the same board, balls flying (the
// rays skip the balls' layer, as both do): a fan of rays from the launcher's row.
void BM_RayCast(benchmark::State& state) {
    using namespace engine::physics;
    const int n = static_cast<int>(state.range(0));
    CollisionWorld world(0.8f);
    constexpr int kBallLayer = 1;
    world.SetLayerCollision(kBallLayer, kBallLayer, false);
    for (const auto* list : {&Board().bricks, &Board().walls})
        for (const auto& pts : *list) world.AddPolygon(world.CreateBody({}), pts, {});
    for (const BallStart& b : BallStarts(n)) {
        BodyDef def;
        def.type = BodyType::Dynamic;
        def.position = b.position;
        def.velocity = b.velocity;
        ShapeDef ball;
        ball.layer = kBallLayer;
        world.AddCircle(world.CreateBody(def), {}, kRadius, ball);
    }
    world.Step(kDt);
    const Vec2 from{0.0f, -0.5f * Board().height + 0.1f};
    int ray = 0;
    for (auto _ : state) {
        const float a = (static_cast<float>(ray++ % 161) - 80.0f) * engine::kDegToRad;
        auto hit = world.RayCast(from, {std::sin(a), std::cos(a)}, ~(1u << kBallLayer));
        benchmark::DoNotOptimize(hit);
    }
}

BENCHMARK(BM_RayCast)->Arg(1)->Arg(500)->Arg(2000);
BENCHMARK(BM_CollisionStep)->Arg(1)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000);
BENCHMARK(BM_Box2DWorldStep)->Arg(1)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
