#include "app/shell.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>

#include "app/autoplay_bot.h"
#include "app/held_aim.h"
#include "app/sdl_input.h"
#include "app/sdl_platform.h"
#include "app/window_icon.h"
#include "engine/audio/audio_device.h"
#include "engine/platform/platform.h"
#include "engine/platform/web_page.h"
#include "engine/platform/web_persist.h"
#include "engine/prefs/folder_lock.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/renderer.h"
#include "engine/scene_renderer.h"
#include "engine/world.h"
#include "match/game_manager.h"
#include "scene/preview_rows.h"
#include "screens/store_links.h"
#include "services/local_game_services.h"
#include "vocabulary/utils.h"

namespace plinkstone {
namespace {

// Headless runs have no SDL event loop to turn Ctrl-C into a quit, so a flag does; the run
// then ends cleanly and still flushes and reports.
volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void OnStopSignal(int) {
    g_stopSignal = 1;
}

std::uint64_t FreshSeed() {
    std::random_device device;
    const auto clock =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return ((static_cast<std::uint64_t>(device()) << 32) ^ device() ^ clock) & 0xFFFFFFFFFFFFull;
}

}  // namespace

Shell::Shell() = default;
Shell::~Shell() {
    Release();
}

int Shell::Init(const Options& options) {
    Release();
    options_ = options;
    exitStatus_ = 0;
    seed_ = options.seedGiven ? options.seed : FreshSeed();

    // Before the window: a second copy on the same folder leaves without showing one.
    if (int rc = OpenStores(); rc != 0) {
        Release();
        return rc;
    }
    if (options_.offscreen()) {
        g_stopSignal = 0;
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
        if (!options_.screenshot.empty()) {
            renderer_ = std::make_unique<engine::render::Renderer>();
            if (!renderer_->Init(nullptr, kCanvasWidth, kCanvasHeight)) {
                std::fprintf(stderr, "plinkstone: cannot draw offscreen: %s\n", SDL_GetError());
                Release();
                return 1;
            }
        }
    } else if (int rc = InitWindow(); rc != 0) {
        Release();
        return rc;
    }
    if (renderer_) sceneRenderer_ = std::make_unique<engine::SceneRenderer>(*renderer_);

    InstallHooks();
    BuildScene(seed_);
    running_ = true;
    wallStart_ = std::chrono::steady_clock::now();
    lastCounter_ = SDL_GetPerformanceCounter();
    return 0;
}

int Shell::InitWindow() {
    // The Android back key arrives as SDLK_AC_BACK instead of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr,
                     "plinkstone: cannot open a window: %s\n"
                     "No display? To run without one, try --headless (or --screenshot FILE.png).\n",
                     SDL_GetError());
        return 1;
    }
    sdlStarted_ = true;
    // Without a display SDL quietly falls back to its invisible drivers; a player would then
    // see nothing at all. They count only when asked for by name (SDL_VIDEODRIVER=dummy).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || *asked == '\0')) {
        std::fprintf(
            stderr,
            "plinkstone: cannot open a window: no display found (DISPLAY and WAYLAND_DISPLAY are "
            "unset "
            "or unusable).\nTo run without one, try --headless (or --screenshot FILE.png).\n");
        return 1;
    }

    // Portrait 9:16, about 450 x 800, smaller if the screen is.
    int w = 450, h = 800;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
        const int fitH = std::min(usable.h * 9 / 10, usable.w * 9 / 10 * 16 / 9);
        if (fitH < h) {
            h = std::max(fitH, 320);
            w = h * 9 / 16;
        }
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        refreshSeconds_ = 1.0 / mode.refresh_rate;
    }
    window_ = SDL_CreateWindow("Plinkstone", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        std::fprintf(stderr,
                     "plinkstone: cannot open a window: %s\n"
                     "No display? To run without one, try --headless (or --screenshot FILE.png).\n",
                     SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
#ifndef __EMSCRIPTEN__  // a page has its own icon
    if (SDL_Surface* icon = DrawWindowIcon(64)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
#endif
    renderer_ = std::make_unique<engine::render::Renderer>();
    if (!renderer_->Init(window_, kCanvasWidth, kCanvasHeight)) {
        std::fprintf(stderr, "plinkstone: cannot draw in the window: %s\n", SDL_GetError());
        return 1;
    }
    input_ = std::make_unique<SdlInput>(
        engine::Vec2{static_cast<float>(kCanvasWidth), static_cast<float>(kCanvasHeight)},
        [this](engine::Vec2 p) { return renderer_->WindowToCanvas(p); },
        [this] {
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            return engine::Vec2{static_cast<float>(w), static_cast<float>(h)};
        });
    return 0;
}

int Shell::OpenStores() {
    engine::platform::WebPersistInit();
    // Whatever this run does, the scratch folders of killed headless runs go now.
    RemoveStaleScratchFolders();
    std::string folder;
    if (!options_.dataDir.empty()) {
        std::string error;
        folder = PrepareDataFolder(options_.dataDir, error);
        if (folder.empty()) {
            std::fprintf(stderr,
                         "plinkstone: --data-dir: cannot use \"%s\" as the data folder (%s)\n",
                         options_.dataDir.c_str(), error.c_str());
            return 2;
        }
    } else if (!options_.offscreen()) {
        folder = PlatformDataFolder();
        if (folder.empty()) {
            std::fprintf(stderr,
                         "plinkstone: the system has no data folder (%s); progress is kept until "
                         "exit only\n",
                         SDL_GetError());
        }
    }
    if (folder.empty()) {
        // Headless runs without --data-dir never touch the player's real progress, and write
        // nothing outside their own scratch folder (none at all if it cannot be made).
        prefs_ = engine::PreferenceStore::InMemory();
        scratchFolder_ = MakeScratchFolder(folderLock_);
        dataFolder_ = scratchFolder_;
    } else {
        if (engine::store::FolderLock::Take(folder, folderLock_) ==
            engine::store::FolderLock::Result::HeldElsewhere) {
            std::fprintf(stderr,
                         "plinkstone: another copy of the game is running on the data folder "
                         "\"%s\"; close it first (or give this one another --data-dir)\n",
                         folder.c_str());
            return 1;
        }
        // A folder that takes no lock file takes no store either: the stores say so.
        prefs_ = engine::PreferenceStore::Open(folder + "prefs.sqlite");
        dataFolder_ = folder;
    }
    engine::SetPrefs(prefs_.get());
    return 0;
}

void Shell::InstallHooks() {
    engine::platform::Hooks hooks;
    hooks.quit = [this] { quit_ = true; };
    hooks.loadScene = [this](const std::string& name) { pendingScene_ = name; };
    hooks.dataFolder = dataFolder_;
    hooks.captureFrameRGB = [this](std::vector<std::uint8_t>& rgb, int& w, int& h) {
        // A window skips frames that did not change; a capture needs this one drawn.
        if (window_ != nullptr && !drewThisFrame_ && world_) DrawWindowFrame();
        return renderer_ != nullptr && framesDrawn_ > 0 && renderer_->ReadPixelsRGB(rgb, w, h);
    };
    hooks.writePNG = [](const std::string& path, const std::vector<std::uint8_t>& rgb, int w,
                        int h) { return WriteRgbPng(path, rgb, w, h); };
    if (window_ != nullptr) {
        // Headless runs keep the recording defaults: a bot pressing "rate" opens no browser.
        hooks.openURL = [](const std::string& url) { return OpenLink(url); };
        hooks.setClipboardText = [](const std::string& text) {
            return SDL_SetClipboardText(text.c_str()) == 0;
        };
        hooks.keepScreenAwake = [](bool awake) {
            if (awake) {
                SDL_DisableScreenSaver();
            } else {
                SDL_EnableScreenSaver();
            }
        };
    }
#ifdef __EMSCRIPTEN__
    // A page cannot end itself, and the browser has its own share and screen wake lock.
    hooks.canQuit = false;
    hooks.sharePicture = engine::platform::WebSharePicture;
    hooks.keepScreenAwake = engine::platform::WebKeepScreenAwake;
#endif
    engine::platform::Install(std::move(hooks));
}

void Shell::BuildScene(std::uint64_t seed) {
    world_ = std::make_unique<engine::World>(seed);
    if (sceneRenderer_) {
        sceneRenderer_->Attach(*world_);
        // Offscreen runs draw only the frames they save; a window draws the frames that
        // changed, and presents after the frame's end-of-frame routines so their captures
        // see it.
        if (window_ != nullptr) {
            redrawNeeded_ = true;
            world_->onRender = [this] { DrawWindowFrameIfChanged(); };
        }
    }
    scene::SceneOptions sceneOptions;
    sceneOptions.withAudioDevice = !options_.offscreen();
#ifdef __EMSCRIPTEN__
    sceneOptions.synthesiseOverFrames = true;
#endif
    scene_ = scene::BuildPlayScene(*world_, sceneOptions);
    if (options_.balls > 0 && scene_.gameManager != nullptr)
        scene_.gameManager->startingBalls = options_.balls;
#ifdef __EMSCRIPTEN__
    // No store application behind a market: link in a browser; the store's web page instead.
    StoreLinks::Current().rateInStoreApp = false;
#endif
    rowsFilled_ = false;
    if (options_.autoplay)
        bot_ = std::make_unique<app::AutoplayBot>(scene_, options_.turns, options_.newMatch);
    if (options_.aimGiven)
        heldAim_ = std::make_unique<app::HeldAim>(scene_, static_cast<float>(options_.aim));
    reportedKeptTurn_ = -1;
}

void Shell::TearDownScene() {
    bot_.reset();
    heldAim_.reset();
    if (sceneRenderer_) sceneRenderer_->Detach();
    world_.reset();
    scene_ = scene::PlayScene{};
}

bool Shell::Frame() {
    if (!running_) return false;
    if (window_ != nullptr) PumpEvents();
    if (g_stopSignal != 0) quit_ = true;
    if (quit_) return false;

    const float dt = window_ != nullptr ? MeasureDelta() : kHeadlessDelta;
    if (bot_) bot_->BeforeFrame();
    if (heldAim_) heldAim_->BeforeFrame();
    drewThisFrame_ = false;
    world_->RunFrame(dt);
    ++framesRun_;
    if (drewThisFrame_) renderer_->EndFrame();
    playedSeconds_ += world_->time().unscaledDeltaTime;

    // The preview rows need the set-up that Start does on the first frame.
    if (options_.rows > 0 && !rowsFilled_) {
        scene::FillPreviewRows(scene_, options_.rows);
        rowsFilled_ = true;
    }
    if (options_.progress) ReportProgress();
    if (world_->quitRequested) quit_ = true;
    if (!pendingScene_.empty()) {
        const std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        if (name == "main") {
            TearDownScene();
            BuildScene(seed_ + static_cast<std::uint64_t>(++reloads_));
        } else {
            std::fprintf(stderr, "plinkstone: there is no scene named '%s'\n", name.c_str());
        }
    }

    const double played = playedSeconds_;
    bool done = quit_;
    if (!options_.screenshot.empty() && !screenshotTaken_ && played + 1e-9 >= options_.after) {
        if (!TakeScreenshot()) done = true;
        if (!options_.autoplay && options_.seconds <= 0.0) done = true;
    }
    if (bot_ && bot_->Finished()) done = true;
    if (options_.seconds > 0.0 && played + 1e-9 >= options_.seconds) done = true;
    if (done) {
        running_ = false;
        return false;
    }
    if (window_ != nullptr) Pace();
    return true;
}

int Shell::Shutdown() {
    if (world_) {
        if (!options_.screenshot.empty() && !screenshotTaken_) TakeScreenshot();
        if (bot_) {
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_)
                    .count();
            const std::string report = bot_->ReportJson(seed_, framesRun_, playedSeconds_, wall);
            std::fprintf(stdout, "%s\n", report.c_str());
            std::fflush(stdout);
        }
    }
    const int status = exitStatus_;
    Release();
    return status;
}

void Shell::ReportProgress() {
    const auto* gm = scene_.gameManager;
    if (gm == nullptr || gm->keptTurn() == reportedKeptTurn_) return;
    reportedKeptTurn_ = gm->keptTurn();
    // Written after the save is committed, so a script that kills us knows what must be there.
    std::fprintf(stderr, "{\"kept_turn\":%d,\"check\":%d,\"coins\":%d,\"best\":%d}\n",
                 reportedKeptTurn_, engine::Prefs().GetInt("KeptMatch.Check", 0),
                 Ferrowind::Glimra::Utils::GetCoins(), Ferrowind::Glimra::Utils::GetBestScore());
    std::fflush(stderr);
}

void Shell::FlushPrefs() {
    if (!prefs_) return;
    prefs_->Flush();
    engine::platform::WebPersistSync();
}

void Shell::OnHidden() {
    FlushPrefs();
    if (scene_.gameManager != nullptr) scene_.gameManager->PauseWhileAway();
}

bool Shell::TakeScreenshot() {
    screenshotTaken_ = true;
    if (!renderer_ || !sceneRenderer_ || !world_) return false;
    sceneRenderer_->DrawFrame(*world_);
    renderer_->EndFrame();
    ++framesDrawn_;
    if (!renderer_->SavePNG(options_.screenshot)) {
        std::fprintf(stderr, "plinkstone: cannot write the screenshot %s: %s\n",
                     options_.screenshot.c_str(), SDL_GetError());
        exitStatus_ = 1;
        return false;
    }
    return true;
}

void Shell::Release() {
    running_ = false;
    // What the player sees and hears ends first; saving and letting go follow. The sound
    // device closes here, before SDL does, not in an exit handler after it.
#ifndef __EMSCRIPTEN__
    if (window_ != nullptr) SDL_HideWindow(window_);
#endif
    engine::audio::CloseDevice();
    TearDownScene();
    // After the world: its teardown's OnDisable and OnDestroy may still write progress.
    FlushPrefs();
    // The services' file lives in the data folder too: close it before that folder goes.
    services::LocalGameServices::Instance().Shutdown();
    engine::platform::Install(engine::platform::Hooks{});
    engine::SetPrefs(nullptr);
    prefs_.reset();
    RemoveScratchFolder(scratchFolder_);
    scratchFolder_.clear();
    dataFolder_.clear();
    folderLock_.reset();  // after every file in the folder is closed
    sceneRenderer_.reset();
    input_.reset();
    renderer_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
    if (options_.offscreen()) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    quit_ = false;
    screenshotTaken_ = false;
    framesDrawn_ = 0;
    drewThisFrame_ = false;
    windowHidden_ = false;
    unchangedFrames_ = 0;
    framesRun_ = 0;
    reloads_ = 0;
    playedSeconds_ = 0.0;
    pendingScene_.clear();
}

// ---- window: events and timing ----

void Shell::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) HandleEvent(e);
}

void Shell::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_TERMINATING:
            FlushPrefs();
            break;
        case SDL_WINDOWEVENT:
            OnWindowEvent(e.window.event);
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat == 0 && IsFullscreenKey(e.key.keysym.sym, e.key.keysym.mod)) {
                ToggleFullscreen();
            }
            break;
        default:
            break;
    }
    if (input_) input_->Translate(e, world_->input());
}

bool Shell::IsFullscreenKey(int key, int modifiers) {
    // F11, and Alt+Enter as on most desktops.
    return key == SDLK_F11 ||
           ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0);
}

void Shell::ToggleFullscreen() {
#ifndef __EMSCRIPTEN__  // the page keeps the browser's own full-screen
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redrawNeeded_ = true;
#endif
}

void Shell::OnWindowEvent(std::uint8_t event) {
    switch (event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            FlushPrefs();
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            windowHidden_ = true;
            OnHidden();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // What was on screen may be gone or stretched: draw the next frame whatever it is.
            windowHidden_ = false;
            redrawNeeded_ = true;
            break;
        default:
            break;
    }
}

// ---- window: drawing only what changed ----

void Shell::DrawWindowFrameIfChanged() {
    if (windowHidden_) return;
    const std::uint64_t signature = sceneRenderer_->FrameSignature(*world_);
    if (!redrawNeeded_ && framesDrawn_ > 0 && signature == shownSignature_) {
        ++unchangedFrames_;
        return;
    }
    shownSignature_ = signature;
    DrawWindowFrame();
}

void Shell::DrawWindowFrame() {
    sceneRenderer_->DrawFrame(*world_);
    drewThisFrame_ = true;
    redrawNeeded_ = false;
    unchangedFrames_ = 0;
    ++framesDrawn_;
}

bool Shell::Idle() const {
    return windowHidden_ || unchangedFrames_ >= kStillFramesBeforeIdle;
}

float Shell::MeasureDelta() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double seconds = static_cast<double>(now - lastCounter_) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    // The engine clamps long stalls; a zero delta would only stall the clock.
    return static_cast<float>(std::max(seconds, 1e-4));
}

void Shell::Pace() {
#ifndef __EMSCRIPTEN__
    if (Idle()) {
        // Nothing on screen moves (or nothing is on screen): wake for the next event, or at a
        // low rate so the game's clock and routines go on. The clock still reads real time.
        SDL_WaitEventTimeout(nullptr, kIdleWaitMs);
        return;
    }
    // Vsync paces a real display; where presenting does not wait (a virtual display, a
    // driver without vsync) this keeps the loop from spinning a core at thousands of frames.
    const double busy = static_cast<double>(SDL_GetPerformanceCounter() - lastCounter_) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    const double wait = refreshSeconds_ * 0.95 - busy;
    if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
#endif
}

}  // namespace plinkstone
