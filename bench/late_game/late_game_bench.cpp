// The late game, headless: a match started with a big stock (as --balls N starts it), seven
// turns of rows whose bricks never break, and every ball of the stock kept in flight (a ball
// that lands is sent off again at once). One iteration is one displayed frame of 1/60 s:
// logic and physics, no drawing.
//
// Beside it, on the same scene and the same balls, the bare collision step alone: the game's
// cost per ball-step is read against it. The table printed at the end has both, per N.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/world.h"
#include "launcher/player.h"
#include "scene/play_scene.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/late_game_volley.h"

namespace {

using Ferrowind::Glimra::Player;

constexpr float kFrame = lategame::LateGameVolley::kFrame;

// The scene, its saved progress in memory, and the volley.
class LateGame {
  public:
    explicit LateGame(int balls) : match_(balls) {}

    void Frame() { match_.volley().Frame(); }
    int InFlight() const { return match_.volley().InFlight(); }
    int Stock() const { return match_.volley().Stock(); }
    engine::World& world() { return match_.world(); }
    Player& player() { return *match_.scene().player; }

  private:
    lategame::LateGameMatch match_;
};

int StepsPerFrame(float timeScale) {
    return static_cast<int>(std::lround(kFrame * timeScale / engine::GameTime::kFixedDeltaTime));
}

// Args: balls, time scale.
void BM_LateGameFrame(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    const float scale = static_cast<float>(state.range(1));
    LateGame game(balls);
    game.world().time().timeScale = scale;
    long long most = 0;
    long long inFlight = 0, samples = 0;
    const long long before = alloccount::Count();
    for (auto _ : state) {
        const long long frameStart = alloccount::Count();
        game.Frame();
        most = std::max(most, alloccount::Count() - frameStart);
        if ((state.iterations() & 63) == 0) {
            inFlight += game.InFlight();
            ++samples;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["in_flight"] = samples > 0 ? static_cast<double>(inFlight) / samples : 0.0;
    state.counters["allocs_per_frame"] = static_cast<double>(alloccount::Count() - before) / frames;
    state.counters["allocs_most_in_a_frame"] = static_cast<double>(most);
    // Game seconds per wall second.
    state.counters["realtime_x"] =
        benchmark::Counter(frames * kFrame * scale, benchmark::Counter::kIsRate);
    state.counters["ns_per_ball_step"] =
        benchmark::Counter(frames * StepsPerFrame(scale) * game.Stock(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Args: balls. The physics world of the same scene stepped alone, two steps a frame: the
// balls bounce off everything, the floor included, by the collision response.
void BM_BareCollisionStep(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    LateGame game(balls);
    engine::physics::CollisionWorld& physics = game.world().physics();
    const long long before = alloccount::Count();
    for (auto _ : state) {
        physics.Step(engine::GameTime::kFixedDeltaTime);
        physics.Step(engine::GameTime::kFixedDeltaTime);
        benchmark::DoNotOptimize(physics.Events().data());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(alloccount::Count() - before) / frames;
    state.counters["ns_per_ball_step"] = benchmark::Counter(
        frames * 2.0 * balls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Args: balls. Setting a stock up (a match start) and tearing it down again, per ball.
void BM_StockSetUpAndTearDown(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    LateGame game(1);
    Player& player = game.player();
    for (auto _ : state) {
        player.SetUpBalls(balls);
        game.world().RunFrame(0.0f);
        player.ResetBalls();
        game.world().RunFrame(0.0f);  // destruction completes at the frame's end
    }
    state.counters["ns_per_ball"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * balls,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The table of the late game: per N, the whole frame, its allocations, the real-time factor,
// and the game's cost per ball-step against the bare collision step's.
class TableReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.benchmark_name();
            auto counter = [&](const char* key) {
                const auto it = r.counters.find(key);
                return it == r.counters.end() ? 0.0 : it->second.value;
            };
            int n = 0, scale = 1;
            if (std::sscanf(name.c_str(), "BM_LateGameFrame/%d/%d", &n, &scale) == 2) {
                Row& row = rows_[{n, scale}];
                row.frameMicros = r.GetAdjustedRealTime() * Micros(r.time_unit);
                row.allocs = counter("allocs_per_frame");
                row.allocsMost = counter("allocs_most_in_a_frame");
                row.realtime = counter("realtime_x");
                row.gameBallStep = counter("ns_per_ball_step") * 1e9;
                row.inFlight = counter("in_flight");
            } else if (std::sscanf(name.c_str(), "BM_BareCollisionStep/%d", &n) == 1) {
                bare_[n] = counter("ns_per_ball_step") * 1e9;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\nlate game, headless      frame us  allocs/frame  most/frame  realtime x  "
            "ns/ball-step  bare ns  game/bare\n");
        for (const auto& [key, row] : rows_) {
            const auto bare = bare_.find(key.first);
            const double bareNs = bare == bare_.end() ? 0.0 : bare->second;
            std::printf(
                "N=%-5d at %dx  (%6.0f)  %9.1f  %12.2f  %10.0f  %10.0f  %12.1f  %7.1f  %9.2f\n",
                key.first, key.second, row.inFlight, row.frameMicros, row.allocs, row.allocsMost,
                row.realtime, row.gameBallStep, bareNs,
                bareNs > 0.0 ? row.gameBallStep / bareNs : 0.0);
        }
        std::fflush(stdout);
    }

  private:
    struct Row {
        double frameMicros = 0, allocs = 0, allocsMost = 0, realtime = 0, gameBallStep = 0,
               inFlight = 0;
    };
    static double Micros(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond:
                return 1e-3;
            case benchmark::kMicrosecond:
                return 1.0;
            case benchmark::kMillisecond:
                return 1e3;
            default:
                return 1e6;
        }
    }
    std::map<std::pair<int, int>, Row> rows_;
    std::map<int, double> bare_;
};

}  // namespace

BENCHMARK(BM_LateGameFrame)
    ->ArgsProduct({{1, 100, 500, 1000, 2000}, {1}})
    ->Args({1000, 8})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCollisionStep)
    ->Arg(1)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StockSetUpAndTearDown)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
