#pragma once
// The game's shell: one window (or none), one world holding the play scene, one frame at a
// time. Init / Frame / Shutdown are separate so a platform whose loop is not ours (the
// browser calls a function once per display frame) can drive the same Frame.
//
// A run ends when the window is closed, the game quits, --seconds have passed, the autoplay
// bot is done, or (offscreen, without --seconds or --autoplay) the screenshot is taken.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "scene/play_scene.h"

struct SDL_Window;
union SDL_Event;

namespace engine {
class World;
class SceneRenderer;
class PreferenceStore;
namespace store {
class FolderLock;
}
namespace render {
class Renderer;
}
}  // namespace engine

namespace app {
class AutoplayBot;
class HeldAim;
}  // namespace app

namespace plinkstone {

class SdlInput;

class Shell {
  public:
    static constexpr int kCanvasWidth = 720;
    static constexpr int kCanvasHeight = 1280;
    static constexpr float kHeadlessDelta = 1.0f / 60.0f;

    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    /// 0 when ready to run frames; otherwise the exit status, with the reason on stderr and
    /// everything already released.
    int Init(const Options& options);
    /// Events, one world frame, presenting, and the run's end conditions. False once the run
    /// is over (call Shutdown then).
    bool Frame();
    /// The last screenshot and autoplay report, a final flush of saved progress, and the
    /// release of everything. Returns the exit status.
    int Shutdown();

    /// Saves progress now (also on focus loss, on going to the background and at exit).
    void FlushPrefs();
    /// The window or page went out of sight (minimised, another tab, the phone locked): saves
    /// progress and pauses a match in play, as the pause button does but without its video
    /// card. Coming back leaves the pause to the player.
    void OnHidden();
    engine::World* world() const { return world_.get(); }
    const scene::PlayScene& scene() const { return scene_; }
    SDL_Window* window() const { return window_; }
    /// Frames drawn in the window so far (frames that changed nothing are not drawn).
    int framesDrawn() const { return framesDrawn_; }
    /// Nothing has moved for a while, or the window is hidden: the loop runs slowly.
    bool Idle() const;
    std::uint64_t seed() const { return seed_; }

  private:
    int InitWindow();
    int OpenStores();
    void BuildScene(std::uint64_t seed);
    void TearDownScene();
    void InstallHooks();
    void PumpEvents();
    void HandleEvent(const SDL_Event& e);
    void OnWindowEvent(std::uint8_t event);
    static bool IsFullscreenKey(int key, int modifiers);
    void ToggleFullscreen();
    void DrawWindowFrameIfChanged();
    void DrawWindowFrame();
    float MeasureDelta();
    void Pace();
    bool TakeScreenshot();
    /// --progress: one line on stderr whenever the kept match changes.
    void ReportProgress();
    void Release();

    Options options_;
    std::uint64_t seed_ = 0;
    int reloads_ = 0;
    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<engine::render::Renderer> renderer_;
    std::unique_ptr<engine::SceneRenderer> sceneRenderer_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    std::unique_ptr<engine::store::FolderLock> folderLock_;  // one game per data folder
    std::string dataFolder_;
    std::string scratchFolder_;  // removed at shutdown
    std::unique_ptr<engine::World> world_;
    scene::PlayScene scene_;
    std::unique_ptr<app::AutoplayBot> bot_;
    std::unique_ptr<app::HeldAim> heldAim_;  // --aim: a finger held for the screenshot

    bool running_ = false;
    bool quit_ = false;
    bool rowsFilled_ = false;
    bool screenshotTaken_ = false;
    int framesDrawn_ = 0;
    bool drewThisFrame_ = false;
    // Minimised or hidden: nothing is drawn.
    bool windowHidden_ = false;
    bool redrawNeeded_ = true;
    std::uint64_t shownSignature_ = 0;
    int unchangedFrames_ = 0;
    // Half a second without change makes a static screen; it then runs at about 20 frames a
    // second (any input wakes it at once).
    static constexpr int kStillFramesBeforeIdle = 30;
    static constexpr std::uint32_t kIdleWaitMs = 50;
    long long framesRun_ = 0;  // displayed frames, across scene reloads
    int reportedKeptTurn_ = -1;
    double playedSeconds_ = 0.0;  // frame time summed across scene reloads
    int exitStatus_ = 0;
    std::string pendingScene_;

    std::uint64_t lastCounter_ = 0;
    double refreshSeconds_ = 1.0 / 60.0;
    std::chrono::steady_clock::time_point wallStart_;

    std::unique_ptr<SdlInput> input_;  // the window's mouse, touches and keys
};

}  // namespace plinkstone
