// Frame cost of a late-game volley: the whole play scene, seven rows of bricks that never
// break, and a launcher firing a big stock again and again. Time is per frame of 1/60 s of play
// (two physics steps), measured only while balls are in the air.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "board/cell.h"
#include "engine/prefs/preference_store.h"
#include "engine/world.h"
#include "launcher/ball.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "scene/play_scene.h"
#include "scene/preview_rows.h"

namespace {

using Ferrowind::Glimra::Ball;
using Ferrowind::Glimra::Player;

int ActiveBalls(const Player& p) {
    int n = 0;
    for (Ball* b : p.balls) n += b->gameObject().activeSelf() ? 1 : 0;
    return n;
}

void BM_VolleyFrame(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    const float spawnFrequency = static_cast<float>(state.range(1)) / 1000.0f;
    auto prefs = engine::PreferenceStore::InMemory();
    engine::SetPrefs(prefs.get());
    {
        engine::World world(11);
        scene::PlayScene s = scene::BuildPlayScene(world);
        world.RunFrame(1.0f / 60.0f);
        scene::FillPreviewRows(s, 7);
        // Late-game numbers: the bricks outlast the run, so balls stay long in the air.
        for (const auto& ref : s.gameManager->cells) {
            engine::GameObject* o = ref.get();
            auto* cell = o ? o->GetComponent<Ferrowind::Glimra::Cell>() : nullptr;
            if (cell == nullptr) continue;
            cell->_count = 1000000;
            cell->SetCount(cell->_count);
        }
        Player& player = *s.player;
        // Out of the turn cycle: the board stays as it is between volleys.
        player.TurnEnded.Clear();
        player.transform().SetPosition(s.gameManager->bottomLimit +
                                       engine::Vec3{0.0f, 0.06f, 0.0f});
        player.SetUpBalls();
        player.gameObject().SetActive(true);
        for (int i = 1; i < balls; ++i) player.AddBall();
        player.SpawnFrequency = spawnFrequency;

        int shot = 0;
        auto fire = [&] {
            player.StartTurn();
            const float a = (static_cast<float>(shot++ % 7) - 3.0f) * 0.3f;  // spread the aims
            player.direction = {std::sin(a), std::cos(a)};
            player.EndFiring({});
        };
        fire();
        long long frames = 0;
        long long sampled = 0;
        long long inAir = 0;
        int most = 0;
        for (auto _ : state) {
            if (player.AllBallsStoped() && ActiveBalls(player) == 0) {
                state.PauseTiming();
                world.RunFrame(1.0f / 60.0f);
                fire();
                state.ResumeTiming();
            }
            world.RunFrame(1.0f / 60.0f);
            if ((++frames & 63) == 0) {  // a sample now and then keeps the count cheap
                const int n = ActiveBalls(player);
                inAir += n;
                most = n > most ? n : most;
                ++sampled;
            }
        }
        state.counters["balls_in_air"] =
            sampled > 0 ? static_cast<double>(inAir) / static_cast<double>(sampled) : 0.0;
        state.counters["most_in_air"] = most;
        state.SetItemsProcessed(frames);
    }
    engine::SetPrefs(nullptr);
}

}  // namespace

// (stock, milliseconds between launches): the game's 60 ms, and a near-burst that keeps
// hundreds of balls in the air at once.
BENCHMARK(BM_VolleyFrame)
    ->Args({100, 60})
    ->Args({500, 60})
    ->Args({300, 3})
    ->Args({600, 3})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
