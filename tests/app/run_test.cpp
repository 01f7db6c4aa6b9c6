// Whole runs of the game in this process: headless, offscreen screenshots, a window on SDL's
// dummy video driver (the test environment sets SDL_VIDEODRIVER=dummy), and the failures a
// player or a script can meet.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/shell.h"
#include "engine/audio/audio_device.h"
#include "engine/behaviour.h"
#include "engine/platform/platform.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "screens/ui_manager.h"
#include "services/ad_service.h"
#include "services/gpgs_ids.h"
#include "services/local_game_services.h"

namespace plinkstone {
namespace {

namespace fs = std::filesystem;

int RunGame(std::vector<std::string> args) {
    args.insert(args.begin(), "plinkstone");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return RunApp(static_cast<int>(args.size()), argv.data());
}

class AppRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps two test runs on one machine out of each other's folders.
        dir = fs::path(::testing::TempDir()) /
              (std::string("plinkstone_app_") + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }

    /// The PNG's size and its pixels as RGB24.
    static bool LoadPng(const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgb) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded == nullptr) return false;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        if (s == nullptr) return false;
        w = s->w;
        h = s->h;
        rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        for (int y = 0; y < h; ++y) {
            std::memcpy(&rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3],
                        static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch,
                        static_cast<std::size_t>(w) * 3);
        }
        SDL_FreeSurface(s);
        return true;
    }

    fs::path dir;
};

TEST_F(AppRun, HeadlessRunEndsAfterItsSecondsAndSavesProgressInTheDataDir) {
    EXPECT_EQ(RunGame({"--headless", "--seconds", "1", "--seed", "3", "--data-dir", dir.string()}),
              0);
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite"));
    // A reopened store reads what the run flushed at its clean exit (at least the store works).
    auto store = engine::PreferenceStore::Open(Path("prefs.sqlite"));
    EXPECT_TRUE(store->IsPersistent());
}

TEST_F(AppRun, DataDirIsCreatedWhenMissing) {
    const fs::path nested = dir / "a" / "b";
    EXPECT_EQ(RunGame({"--headless", "--seconds", "0.1", "--data-dir", nested.string()}), 0);
    EXPECT_TRUE(fs::exists(nested / "prefs.sqlite"));
}

TEST_F(AppRun, ScreenshotIsAPortraitPictureOfTheScene) {
    const std::string png = Path("shot.png");
    ASSERT_EQ(
        RunGame({"--screenshot", png, "--after", "0.5", "--seed", "4", "--data-dir", dir.string()}),
        0);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(LoadPng(png, w, h, rgb)) << IMG_GetError();
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1280);
    // Something was drawn: the picture is not one flat colour.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < rgb.size() && colours.size() < 64; i += 3 * 97) {
        colours.insert((std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) |
                       rgb[i + 2]);
    }
    EXPECT_GE(colours.size(), 8u);
}

// A held aim in a screenshot: an aim that fires draws its dots in the ball colour, one the
// release would refuse turns the pointer coral and draws no dots.
TEST_F(AppRun, AimedScreenshotsShowTheAimLineOrTheRefusal) {
    struct Case {
        const char* degrees;
        bool refused;
    };
    for (const Case c : {Case{"68", false}, Case{"88", true}, Case{"-130", true}}) {
        SCOPED_TRACE(c.degrees);
        const std::string png = Path("aim.png");
        ASSERT_EQ(RunGame({"--screenshot", png, "--after", "0.5", "--seed", "12", "--rows", "3",
                           "--aim", c.degrees}),
                  0);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(LoadPng(png, w, h, rgb)) << IMG_GetError();
        // Between the lowest bricks and the hint under the floor.
        int coral = 0, white = 0;
        for (int y = 700; y < 1190; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                coral += p[0] > 200 && p[1] < 140 && p[2] < 150 ? 1 : 0;
                white += y < 1040 && p[0] > 230 && p[1] > 230 && p[2] > 230 ? 1 : 0;
            }
        }
        if (c.refused) {
            EXPECT_GT(coral, 100);
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_EQ(coral, 0);
            EXPECT_GT(white, 40);  // a dozen dots or so
        }
    }
}

TEST_F(AppRun, FailuresHaveTheirExitStatus) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame({"--seconds", "x"}), 2);
    EXPECT_EQ(RunGame({"--screenshot", Path("no/such/folder/shot.png"), "--after", "0"}), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("--seconds: 'x'"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot write the screenshot"), std::string::npos) << err;
}

TEST_F(AppRun, HelpGoesToStdoutAndSucceeds) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunGame({"--help"}), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Usage: plinkstone"),
              std::string::npos);
}

/// The whole number after "key": in the autoplay report.
long long JsonInt(const std::string& json, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return -1;
    return std::stoll(json.substr(at + key.size() + 3));
}
double JsonNumber(const std::string& json, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return -1.0;
    return std::stod(json.substr(at + key.size() + 3));
}

TEST_F(AppRun, AutoplayPrintsOneJsonLineWithItsSeed) {
    ::testing::internal::CaptureStdout();
    const int status =
        RunGame({"--headless", "--autoplay", "--turns", "2", "--seed", "5", "--seconds", "120"});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // exactly one line
    EXPECT_EQ(out.front(), '{');
    EXPECT_NE(out.find("\"seed\":5"), std::string::npos) << out;
}

// The late-game scenario: every match starts with the asked stock, and the report says how
// many displayed frames the run took (headless frames are 1/60 s of play each).
TEST_F(AppRun, BallsFlagGrantsTheStockAndTheReportCountsFrames) {
    for (const char* stock : {"1", "150"}) {
        SCOPED_TRACE(stock);
        ::testing::internal::CaptureStdout();
        const int status =
            RunGame({"--headless", "--autoplay", "--turns", "1", "--seed", "4", "--balls", stock});
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(JsonInt(out, "turns"), 1) << out;
        // The one volley fired the whole stock: pick-ups only count from the next turn.
        EXPECT_EQ(JsonInt(out, "balls"), std::stoll(stock)) << out;
        const long long frames = JsonInt(out, "frames");
        EXPECT_GT(frames, 60) << out;
        EXPECT_NEAR(static_cast<double>(frames) / 60.0, JsonNumber(out, "sim_seconds"), 0.02)
            << out;
    }
}

TEST_F(AppRun, ProgressSurvivesARestartOfTheGame) {
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--headless", "--seed", "3", "--data-dir", dir.string()});
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(RunGame(args), 0);
        return ::testing::internal::GetCapturedStdout();
    };
    const std::string match = run({"--autoplay"});
    const long long best = JsonInt(match, "best");
    const long long coins = JsonInt(match, "coins");
    ASSERT_GT(best, 3) << match;
    ASSERT_GT(coins, 0) << match;

    // A restart that only shows the title card keeps everything as it was.
    run({"--seconds", "1"});
    {
        auto store = engine::PreferenceStore::Open(Path("prefs.sqlite"));
        EXPECT_EQ(store->GetInt("BEST_SCORE", 0), best);
        EXPECT_EQ(store->GetInt("COINS", 0), coins);
    }
    // A match after the restart starts from the saved stars and best.
    const std::string next = run({"--autoplay", "--turns", "1"});
    EXPECT_EQ(JsonInt(next, "best"), best) << next;
    EXPECT_GE(JsonInt(next, "coins"), coins) << next;

    // The finished match's score is on the leaderboard kept beside the preferences.
    engine::platform::Hooks hooks;
    hooks.dataFolder = dir.string() + "/";
    engine::platform::Install(hooks);
    services::LocalGameServices::Instance().Shutdown();
    const auto top =
        services::LocalGameServices::Instance().TopScores(GPGSIds::leaderboard_best_score);
    services::LocalGameServices::Instance().Shutdown();
    engine::platform::Reset();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].score, best);
}

// Where the system offers no display SDL would quietly pick an invisible driver.
TEST_F(AppRun, NoDisplaySaysSoAndSuggestsHeadless) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    const int status = RunGame({"--seconds", "1", "--data-dir", dir.string()});
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (before) {
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        ::unsetenv("SDL_VIDEODRIVER");
    }
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("cannot open a window"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

// Captures the frame at its end, the way the share screen does.
class EndOfFrameCapture : public engine::Behaviour {
  public:
    bool captured = false;
    int width = 0, height = 0;
    void Start() override { StartRoutine(Capture()); }

  private:
    engine::Routine Capture() {
        co_await engine::EndOfFrame{};
        std::vector<std::uint8_t> rgb;
        captured = engine::platform::CaptureFrameRGB(rgb, width, height);
    }
};

TEST_F(AppRun, WindowRunInstallsTheDeviceServices) {
    ASSERT_STREQ(std::getenv("SDL_VIDEODRIVER"), "dummy");
    Options o;
    o.seconds = 0.5;
    o.dataDir = dir.string();
    o.seedGiven = true;
    o.seed = 8;
    Shell shell;
    ASSERT_EQ(shell.Init(o), 0);
    EXPECT_EQ(engine::platform::DataFolder(), dir.string() + "/");
    EXPECT_TRUE(engine::Prefs().IsPersistent());
    auto& probe = shell.world()->CreateObject("probe").AddComponent<EndOfFrameCapture>();
    int frames = 0;
    while (shell.Frame()) ++frames;
    EXPECT_GT(frames, 0);
    EXPECT_TRUE(probe.captured);  // a window's frame reads back before it is presented
    EXPECT_GT(probe.width, 0);
    EXPECT_NEAR(static_cast<double>(probe.width) * 16.0 / static_cast<double>(probe.height), 9.0,
                0.05);
    EXPECT_EQ(shell.Shutdown(), 0);
    EXPECT_FALSE(engine::Prefs().IsPersistent());  // the shell let go of its store
}

void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

/// A tap on a button, as the shell queues it for a press on the window.
void Tap(Shell& shell, const engine::UIButton& button) {
    const engine::Rect r = button.CanvasRect();
    const engine::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
    shell.world()->input().QueuePress(p, 0);
    ASSERT_TRUE(shell.Frame());
    shell.world()->input().QueueRelease(p, 0);
    ASSERT_TRUE(shell.Frame());
}

TEST_F(AppRun, AMinimisedWindowPausesTheMatchWithoutTheVideoCardAndComingBackKeepsThePause) {
    Options o;
    o.dataDir = dir.string();
    o.seedGiven = true;
    o.seed = 8;
    Shell shell;
    ASSERT_EQ(shell.Init(o), 0);
    UIManager& ui = *shell.scene().uiManager;
    ASSERT_TRUE(shell.Frame());
    Tap(shell, *ui.buttons.play);
    ASSERT_TRUE(shell.Frame());
    ASSERT_TRUE(ui.hud->activeSelf());
    ASSERT_EQ(ui.lastScreen, ui.hud);
    const int ads = services::AdService::Instance().showCount();

    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(shell.Frame());
    EXPECT_TRUE(ui.pause->activeSelf());
    EXPECT_EQ(shell.world()->time().timeScale, 0.0f);
    EXPECT_EQ(services::AdService::Instance().showCount(), ads);  // no video card

    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(shell.Frame());
    EXPECT_TRUE(ui.pause->activeSelf());  // the player resumes, not the window
    EXPECT_EQ(shell.world()->time().timeScale, 0.0f);
    EXPECT_EQ(shell.Shutdown(), 0);
}

TEST_F(AppRun, HidingTheTitleCardPausesNothing) {
    Options o;
    o.dataDir = dir.string();
    Shell shell;
    ASSERT_EQ(shell.Init(o), 0);
    ASSERT_TRUE(shell.Frame());
    shell.OnHidden();
    ASSERT_TRUE(shell.Frame());
    const UIManager& ui = *shell.scene().uiManager;
    EXPECT_TRUE(ui.titlecard->activeSelf());
    EXPECT_FALSE(ui.pause->activeSelf());
    EXPECT_EQ(shell.world()->time().timeScale, 1.0f);
    EXPECT_EQ(shell.Shutdown(), 0);
}

// The sound device belongs to the window run: it is closed with the window, not left to an
// exit handler after SDL is gone, so a later run in the same process opens it afresh.
TEST_F(AppRun, ClosingTheWindowClosesTheSoundDeviceWithIt) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before ? before : "";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", Path("mix.raw").c_str(), 1);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Options o;
        o.dataDir = dir.string();
        o.seconds = 0.3;
        Shell shell;
        ASSERT_EQ(shell.Init(o), 0);
        EXPECT_TRUE(engine::audio::DeviceOpen());
        while (shell.Frame()) {
        }
        EXPECT_EQ(shell.Shutdown(), 0);
        EXPECT_FALSE(engine::audio::DeviceOpen());
    }
    if (before) {
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        ::unsetenv("SDL_AUDIODRIVER");
    }
}

class StillWindow : public AppRun {
  protected:
    void SetUp() override {
        AppRun::SetUp();
        ASSERT_STREQ(std::getenv("SDL_VIDEODRIVER"), "dummy");
        Options o;
        o.dataDir = dir.string();
        o.seedGiven = true;
        o.seed = 8;
        ASSERT_EQ(shell.Init(o), 0);
    }
    void TearDown() override {
        shell.Shutdown();
        AppRun::TearDown();
    }
    double Clock() { return shell.world()->time().unscaledTime; }
    /// Frames until `seconds` more of the game's clock have passed; returns the frames run.
    int RunFor(double seconds) {
        const double end = Clock() + seconds;
        int frames = 0;
        while (Clock() < end && shell.Frame()) ++frames;
        return frames;
    }
    /// Frames until the screen has been still long enough to slow down (within `seconds`).
    bool RunUntilIdle(double seconds) {
        const double end = Clock() + seconds;
        while (!shell.Idle() && Clock() < end && shell.Frame()) {
        }
        return shell.Idle();
    }
    Shell shell;
};

TEST_F(StillWindow, TheTitleCardIsDrawnOnlyWhileSomethingMovesAndTheClockGoesOn) {
    RunFor(3.0);  // the title card settles (the sign-in banner comes at 2.5 s)
    ASSERT_TRUE(RunUntilIdle(3.0));
    const int drawn = shell.framesDrawn();
    const auto wallStart = std::chrono::steady_clock::now();
    const double clockStart = Clock();
    const int frames = RunFor(1.0);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    EXPECT_EQ(shell.framesDrawn(), drawn);         // nothing changed, nothing drawn
    EXPECT_LT(frames, 40);                         // and the loop slowed down
    EXPECT_GT(frames, 5);                          // but kept running
    EXPECT_NEAR(Clock() - clockStart, wall, 0.3);  // on the real clock

    // A tap on Play wakes it at once, and the match that starts is drawn.
    Tap(shell, *shell.scene().uiManager->buttons.play);
    RunFor(0.5);
    EXPECT_GT(shell.framesDrawn(), drawn + 10);
}

TEST_F(StillWindow, AMinimisedWindowDrawsNothingAndIsDrawnAgainWhenRestored) {
    RunFor(0.5);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    const int drawn = shell.framesDrawn();
    RunFor(1.0);
    EXPECT_EQ(shell.framesDrawn(), drawn);
    EXPECT_TRUE(shell.Idle());
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    for (int i = 0; i < 3; ++i) shell.Frame();
    EXPECT_EQ(shell.framesDrawn(), drawn + 1);  // its picture may be gone: drawn again, once
}

TEST_F(StillWindow, ACaptureOfAStillFrameStillReadsThePicture) {
    RunFor(3.0);
    ASSERT_TRUE(RunUntilIdle(3.0));
    auto& probe = shell.world()->CreateObject("probe").AddComponent<EndOfFrameCapture>();
    RunFor(0.2);
    EXPECT_TRUE(probe.captured);
    EXPECT_GT(probe.width, 0);
}

TEST_F(StillWindow, FElevenAndAltEnterToggleFullScreen) {
    const auto press = [this](SDL_Keycode key, Uint16 modifiers) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = modifiers;
        SDL_PushEvent(&e);
        for (int i = 0; i < 2; ++i) shell.Frame();
    };
    const auto full = [this] {
        return (SDL_GetWindowFlags(shell.window()) & SDL_WINDOW_FULLSCREEN) != 0;
    };
    ASSERT_FALSE(full());
    press(SDLK_F11, KMOD_NONE);
    EXPECT_TRUE(full());
    press(SDLK_F11, KMOD_NONE);
    EXPECT_FALSE(full());
    press(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(full());
    press(SDLK_RETURN, KMOD_NONE);  // a plain Enter is not the toggle
    EXPECT_TRUE(full());
    press(SDLK_KP_ENTER, KMOD_RALT);
    EXPECT_FALSE(full());
}

}  // namespace
}  // namespace plinkstone
