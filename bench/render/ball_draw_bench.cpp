// Drawing the late game: N balls in the air (as in bench/late_game) on the game's 720 x 1280
// canvas.
// - Submitting a frame: walking the scene and queuing its draws, the CPU work of a frame on a
//   machine with a GPU. Measured on a window renderer that queues its commands until the
//   frame is presented (SDL's batching, on the dummy video driver); presenting is untimed.
// - The software frame: submitting and filling every pixel into an offscreen target, as
//   screenshots and machines without a GPU draw.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/prefs/preference_store.h"
#include "engine/render/renderer.h"
#include "engine/scene_renderer.h"
#include "engine/world.h"
#include "scene/play_scene.h"
#include "tests/support/late_game_volley.h"

namespace {

class DrawnLateGame {
  public:
    DrawnLateGame(int balls, bool queued) : match_(balls), drawer_(renderer_) {
        if (queued) {
            SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
            window_ = SDL_CreateWindow("bench", 0, 0, 720, 1280, SDL_WINDOW_HIDDEN);
            if (window_ == nullptr) return;
        }
        ok_ = renderer_.Init(window_, 720, 1280);
        drawer_.Attach(match_.world());
        // The first frame makes the shape masks and glyph atlases: not a frame's cost.
        if (ok_) {
            Submit();
            Finish();
        }
    }
    ~DrawnLateGame() {
        drawer_.Detach();
        renderer_.Shutdown();
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    bool ok() const { return ok_; }
    void Step() { match_.volley().Frame(); }
    void Submit() { drawer_.DrawFrame(match_.world()); }
    void Finish() { renderer_.EndFrame(); }
    int InFlight() const { return match_.volley().InFlight(); }

  private:
    lategame::LateGameMatch match_;
    engine::render::Renderer renderer_;
    engine::SceneRenderer drawer_;
    SDL_Window* window_ = nullptr;
    bool ok_ = false;
};

// Args: balls. Walking the scene and queuing its draws; the pixels are filled untimed.
void BM_SubmitFrame(benchmark::State& state) {
    DrawnLateGame game(static_cast<int>(state.range(0)), true);
    if (!game.ok()) {
        state.SkipWithError("no window renderer (SDL_VIDEODRIVER=dummy?)");
        return;
    }
    for (auto _ : state) {
        game.Submit();
        state.PauseTiming();
        game.Finish();
        game.Step();
        state.ResumeTiming();
    }
    state.counters["in_flight"] = game.InFlight();
}

// Args: balls. The whole software frame: submitting and filling the pixels.
void BM_SoftwareFrame(benchmark::State& state) {
    DrawnLateGame game(static_cast<int>(state.range(0)), false);
    if (!game.ok()) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (auto _ : state) {
        game.Submit();
        game.Finish();
        state.PauseTiming();
        game.Step();
        state.ResumeTiming();
    }
    state.counters["in_flight"] = game.InFlight();
}

}  // namespace

BENCHMARK(BM_SubmitFrame)->Arg(5)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareFrame)->Arg(5)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
