// Sharing a picture of the frame with the boast text, and the links the game opens.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "engine/audio/audio_players.h"
#include "scene/services_scene.h"
#include "screens/open_more_games.h"
#include "screens/scene_loader.h"
#include "screens/share_screen_shot.h"
#include "screens/store_links.h"
#include "screens/toast.h"
#include "tests/services/scene_fixture.h"
#include "vocabulary/utils.h"

namespace {

std::tm At(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

// Starts with one empty line and adds another at each newline, so the result is never empty and a
// newline at the end would show up as an extra empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

TEST(ShareTextTest, FiveLinesWithTheBestScoreAndTheStoreLink) {
    const std::string link = StoreLinks{}.StorePageLink();
    EXPECT_EQ(link, "https://play.google.com/store/apps/details?id=com.Ferrowind.Plinkstone");
    const std::string text = ShareScreenShot::ShareText(57, link);
    EXPECT_EQ(Lines(text),
              (std::vector<std::string>{"Plinkstone", "My Best Score is 57",
                                        "Can you Beat my score??", "Get Plinkstone: ", link}));
    // The link has to be the very last thing in the text.
    EXPECT_NE(text.back(), '\n');
    // A negative score is printed as it is, neither clamped nor hidden.
    EXPECT_EQ(Lines(ShareScreenShot::ShareText(-3, link))[1], "My Best Score is -3");
}

TEST(ShareTextTest, TheFileIsNamedByLocalDateAndTime) {
    struct Case {
        std::tm when;
        const char* name;
    };
    // The first case needs a leading zero in every field after the year, the second has the last
    // second of a year, and the third is midnight, where the time must still be six digits.
    const Case cases[] = {
        {At(2026, 3, 4, 5, 6, 7), "2026-03-04-050607.png"},
        {At(2025, 12, 31, 23, 59, 59), "2025-12-31-235959.png"},
        {At(2030, 1, 1, 0, 0, 0), "2030-01-01-000000.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShareScreenShot::FileName(c.when), c.name);
}

TEST(LinkSettingsTest, PackageAndHostAreSettings) {
    // A local copy, so the shared settings behind StoreLinks::Current() stay untouched.
    StoreLinks links;
    links.packageId = "com.example.other";
    links.storeHost = "store.example";
    EXPECT_EQ(links.RateLink(), "market://details?id=com.example.other");
    EXPECT_EQ(links.StorePageLink(),
              "https://store.example/store/apps/details?id=com.example.other");
    // A web page has no store application: rating opens the store's web page.
    links.rateInStoreApp = false;
    EXPECT_EQ(links.RateLink(), links.StorePageLink());
}

// --- on the play scene ---

class ShareSceneTest : public atest::SceneTest {
  public:
    void SetUp() override {
        SceneTest::SetUp();
        // Replaces the hooks that the base SetUp put in place, so it has to come after it.
        InstallDevice();
        ui().DisplayGameOver(true);  // the share button is on the game-over card
        Frames(1);
        share = atest::FindInWorld<ShareScreenShot>(world);
        ASSERT_NE(share, nullptr);
        // Reads when at each share, so a case can move the time on between two of them.
        share->clock = [this] { return when; };
        button = share->gameObject().GetComponent<engine::UIButton>();
    }

    /// A device whose capture and file writing work unless told to fail.
    void InstallDevice() {
        engine::platform::Hooks hooks;
        hooks.dataFolder = data.path;
        hooks.captureFrameRGB = [this](std::vector<std::uint8_t>& px, int& w, int& h) {
            // Counted before the failure check, so a capture that fails counts as an attempt too.
            ++captures;
            if (failCapture) return false;
            w = 4;
            h = 2;
            // 4 x 2 pixels of 3 bytes make 24 bytes, all of the same shade.
            px.assign(static_cast<std::size_t>(w * h * 3), shade);
            return true;
        };
        hooks.writePNG = [this](const std::string& path, const std::vector<std::uint8_t>& rgb,
                                int w, int h) {
            if (failWrite) return false;
            // The surface borrows the pixels without copying them, with 12 bytes to a row of 4
            // pixels. SDL asks for a non-const pointer, hence the cast. Freeing the surface leaves
            // the vector's memory alone, and freeing a null one does nothing.
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint8_t*>(rgb.data()), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
            const bool ok = s != nullptr && IMG_SavePNG(s, path.c_str()) == 0;
            SDL_FreeSurface(s);
            return ok;
        };
        // Only decides whether the copy succeeds; the cases read the text itself from the
        // platform's record.
        hooks.setClipboardText = [this](const std::string&) { return !failClipboard; };
        engine::platform::Install(hooks);
    }

    // Returns once the share has finished, well or badly, so the caller has to check which. A
    // timeout ends only this helper, though the case is still marked as failed.
    void ShareAndWait() {
        Click(button);
        ASSERT_TRUE(RunUntil([&] { return !share->isProcessing; }, 1.0f));
    }
    // Binary mode keeps the line-ending bytes in a PNG's signature as they are. A file that cannot
    // be opened reads as an empty string.
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // A running total, so cases compare it with a value taken beforehand.
    std::uint64_t Clicks() {
        return Ferrowind::Glimra::SoundManager::instance->sfxMusicSource->oneShotCount();
    }

    ShareScreenShot* share = nullptr;
    engine::UIButton* button = nullptr;
    std::tm when = At(2026, 7, 8, 9, 10, 11);
    int captures = 0;
    std::uint8_t shade = 40;
    bool failCapture = false;
    bool failWrite = false;
    bool failClipboard = false;
};

TEST_F(ShareSceneTest, ASharePutsThePictureInTheDataFolderAndTheTextOnTheClipboard) {
    Ferrowind::Glimra::Utils::SetBestScore(57);
    ShareAndWait();
    const std::string path = data.path + "2026-07-08-091011.png";
    ASSERT_TRUE(std::filesystem::exists(path));
    // The eight bytes every PNG starts with, so this is a real picture and not just a file with
    // the right name.
    EXPECT_EQ(Read(path).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(share->lastPath(), path);
    EXPECT_EQ(share->shareSheet->title(), "Plinkstone");
    EXPECT_EQ(share->shareSheet->file(), path);
    EXPECT_EQ(share->shareSheet->shareCount(), 1);
    EXPECT_EQ(engine::platform::Recorded().clipboard, share->shareSheet->text());
    EXPECT_EQ(Lines(share->shareSheet->text())[1], "My Best Score is 57");
    EXPECT_EQ(Toast::instance->queue.size(), 1u);  // after "Text copied to the clipboard"
    EXPECT_EQ(Toast::instance->message, "Saved: " + path);
}

TEST_F(ShareSceneTest, BeforeAnyMatchTheDefaultBestScoreIsShared) {
    ShareAndWait();
    EXPECT_EQ(Lines(engine::platform::Recorded().clipboard)[1], "My Best Score is 1");
}

TEST_F(ShareSceneTest, TapsDuringAShareStartNoSecondOneButStillClick) {
    const auto clicks = Clicks();
    share->ShareScreen();
    // Finds isProcessing set and goes no further than the click sound: two clicks, but one capture
    // and one share.
    share->ShareScreen();  // the same frame
    EXPECT_TRUE(share->isProcessing);
    Frames(1);
    EXPECT_FALSE(share->isProcessing);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(share->shareSheet->shareCount(), 1);
    EXPECT_EQ(Clicks(), clicks + 2);
}

TEST_F(ShareSceneTest, TwoSharesInOneSecondReplaceTheFile) {
    ShareAndWait();
    const std::string path = share->lastPath();
    const std::string first = Read(path);
    // The clock stands still, so the name stays the same; only the new shade can tell the second
    // picture from the first.
    shade = 200;
    ShareAndWait();
    EXPECT_EQ(share->lastPath(), path);
    EXPECT_NE(Read(path), first);
    int pngs = 0;
    // Counts pictures only, as the game may keep other files in this folder.
    for (const auto& e : std::filesystem::directory_iterator(data.path))
        pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, 1);
}

TEST_F(ShareSceneTest, AShareThatFailsAtAnyStepLeavesTheButtonWorking) {
    struct Case {
        const char* step;
        // A pointer to a member, so the table can name the flag that each round turns on and off
        // again.
        bool ShareSceneTest::*flag;
    };
    const Case cases[] = {{"capture", &ShareSceneTest::failCapture},
                          {"write", &ShareSceneTest::failWrite},
                          {"share sheet", &ShareSceneTest::failClipboard}};
    int shared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        this->*c.flag = true;
        ShareAndWait();
        EXPECT_FALSE(share->isProcessing);
        // A failed share must not be counted, whichever step it failed at; the good one that
        // follows adds exactly one, so the total is 3 after the last round.
        EXPECT_EQ(share->shareSheet->shareCount(), shared);
        this->*c.flag = false;
        // Gives the good share a name of its own: the seconds go from 11 to 12, 13 and 14.
        // Otherwise the file check could be met by a picture from an earlier attempt.
        when.tm_sec += 1;
        ShareAndWait();  // the next share goes through
        EXPECT_EQ(share->shareSheet->shareCount(), ++shared);
        EXPECT_TRUE(std::filesystem::exists(share->lastPath()));
    }
}

TEST_F(ShareSceneTest, ADeviceWithItsOwnShareGetsThePictureAsItIsAndThePlayerIsToldWhatHappened) {
    struct Case {
        engine::platform::Shared result;
        const char* toast;  // nullptr: none
    };
    const Case cases[] = {
        {engine::platform::Shared::SheetOpened, nullptr},
        {engine::platform::Shared::SavedAndCopied, "Picture downloaded, text copied"},
        {engine::platform::Shared::Failed, "Could not share the picture"},
    };
    Ferrowind::Glimra::Utils::SetBestScore(41);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        // Made anew in each round, so calls starts from 0 and must end at 1.
        struct Handed {
            std::string title, text, name;
            std::vector<std::uint8_t> rgb;
            int w = 0, h = 0, calls = 0;
        } handed;
        engine::platform::Hooks hooks;
        hooks.dataFolder = data.path;
        hooks.captureFrameRGB = [this](std::vector<std::uint8_t>& px, int& w, int& h) {
            w = 4;
            h = 2;
            px.assign(static_cast<std::size_t>(w * h * 3), shade);
            return true;
        };
        // With this hook installed the picture goes to the device as raw pixels, together with the
        // name it would have had as a file. No writePNG hook is set here.
        hooks.sharePicture = [&](const std::string& title, const std::string& text,
                                 const std::vector<std::uint8_t>& rgb, int w, int h,
                                 const std::string& name) {
            handed = Handed{title, text, name, rgb, w, h, handed.calls + 1};
            return c.result;
        };
        engine::platform::Install(hooks);
        // SheetOpened shows no toast, so its round can only be checked if no earlier message is
        // left behind.
        Toast::instance->queue.clear();
        Toast::instance->message.clear();
        ShareAndWait();
        EXPECT_EQ(handed.calls, 1);
        EXPECT_EQ(handed.title, "Plinkstone");
        EXPECT_EQ(Lines(handed.text)[1], "My Best Score is 41");
        EXPECT_EQ(handed.name, "2026-07-08-091011.png");
        EXPECT_EQ(handed.w, 4);
        EXPECT_EQ(handed.h, 2);
        EXPECT_EQ(handed.rgb, std::vector<std::uint8_t>(24, shade));
        // The device took it: no file of the game's own, no stand-in sheet.
        EXPECT_FALSE(std::filesystem::exists(data.path + handed.name));
        EXPECT_EQ(share->shareSheet->shareCount(), 0);
        EXPECT_EQ(Toast::instance->message, c.toast ? c.toast : "");
    }
}

TEST_F(ShareSceneTest, AShareCutShortByItsScreenClosingDoesNotBlockTheNext) {
    share->ShareScreen();
    ASSERT_TRUE(share->isProcessing);
    // Closes the card after the share has begun but before the frame that would take the picture,
    // so captures stays at 0.
    ui().DisplayGameOver(false);  // replay pressed in the same frame
    Frames(1);
    EXPECT_EQ(captures, 0);
    ui().DisplayGameOver(true);
    Frames(1);
    // Works only if the cut-off share has let go of isProcessing; if it were still set, this tap
    // would be ignored like one made during a share.
    ShareAndWait();
    EXPECT_EQ(share->shareSheet->shareCount(), 1);
}

TEST_F(ShareSceneTest, LinksGoThroughThePlatformsOpener) {
    ui().DisplayGameOver(false);
    ui().DisplaySetting(true);
    Frames(1);
    auto* more = atest::FindInWorld<Ferrowind::Glimra::OpenMoreGames>(world);
    ASSERT_NE(more, nullptr);
    Click(more->gameObject().GetComponent<engine::UIButton>());
    // The two links are on different screens: more games in the settings, rate on the title card.
    // Each has to be showing before its button is tapped.
    ui().DisplaySetting(false);
    ui().DisplayTitlecard(true);
    Frames(1);
    Click(ui().buttons.rate);
    EXPECT_EQ(engine::platform::Recorded().openedURLs,
              (std::vector<std::string>{StoreLinks::Current().moreGamesUrl,
                                        "market://details?id=com.Ferrowind.Plinkstone"}));
    // Where no store application exists (a web page), rate opens the store's web page.
    StoreLinks::Current().rateInStoreApp = false;
    // The same button without building the scene again: the setting is read at the tap, not when
    // the button is made.
    Click(ui().buttons.rate);
    EXPECT_EQ(engine::platform::Recorded().openedURLs.back(),
              "https://play.google.com/store/apps/details?id=com.Ferrowind.Plinkstone");
    // The loader is put on an object of its own and called directly. The platform records the
    // scene's name, which is all that is checked.
    engine::GameObject& loaderObject = world.CreateObject("Loader");
    loaderObject.AddComponent<SceneLoader>().LoadeGame();
    EXPECT_EQ(engine::platform::Recorded().loadedScenes, std::vector<std::string>{"main"});
}

}  // namespace
