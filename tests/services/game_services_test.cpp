// The local game services: sign-in at start, achievements unlocked once and kept, every
// finished match's score on the leaderboard, their screens, and what survives a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene_renderer.h"
#include "match/game_manager.h"
#include "screens/toast.h"
#include "services/google_play_script.h"
#include "services/gpgs_ids.h"
#include "services/local_game_services.h"
#include "services/services_screen.h"
#include "tests/services/scene_fixture.h"
#include "tests/support/store_formats.h"

namespace {

using services::LocalGameServices;

// Drives the process-wide services through googlePlayScript or directly, then reads the
// achievements and scores back, often after a shutdown that plays the part of a restart. The first
// fixture tests the services alone in a temporary folder, once for each file format; the scene
// fixtures build the play scene and read its banner and list screens; the last one measures the
// banner against the other screens. They share one instance, so a clock or file format set by a
// case lasts until something clears it. The format has to be set before the services open their
// file.
LocalGameServices& Gs() {
    return LocalGameServices::Instance();
}

/// A restart of the game: the services forget everything but their file.
void Restart() {
    // The clock and the presenter outlive this call: the cases below go on dating entries and
    // collecting banners after it without setting either again.
    Gs().Shutdown();
}

// Each case runs on every kind of file the services can keep.
class GameServicesTest : public ::testing::Test, public testing::WithParamInterface<FormatCase> {
  protected:
    void SetUp() override {
        atest::FreshProcess(folder.path);
        // The lambda reads now at each call, so a case moves the date just by assigning to it. It
        // also holds this, which is why TearDown has to clear it.
        Gs().clock = [this] { return now; };
        Gs().fileFormat = GetParam().format;
    }
    void TearDown() override {
        // Shut down first, while the folder, the clock and the format the case ran with are still
        // in place; the settings are cleared only after that, since the instance outlives the
        // fixture.
        Gs().Shutdown();
        Gs().clock = nullptr;
        Gs().fileFormat = nullptr;
        engine::platform::Reset();
    }
    // Joins id and date into one string, so a single comparison checks which achievements are
    // unlocked, their order and their first dates.
    std::vector<std::string> Unlocked() {
        std::vector<std::string> out;
        for (const auto& a : Gs().Achievements()) {
            if (a.unlocked) out.push_back(a.id + "@" + a.unlockedAt);
        }
        return out;
    }
    std::vector<std::int64_t> Scores() {
        std::vector<std::int64_t> out;
        for (const auto& e : Gs().TopScores(GPGSIds::leaderboard_best_score))
            out.push_back(e.score);
        return out;
    }

    // The path ends with a separator: the cases append file names and subfolders straight to it.
    atest::TempFolder folder;
    std::string now = "2026-05-01 09:30";
};

INSTANTIATE_TEST_SUITE_P(Formats, GameServicesTest, testing::ValuesIn(AllFormats()), FormatName);

TEST_P(GameServicesTest, AnAchievementUnlocksOnceAndKeepsItsFirstDate) {
    googlePlayScript::UnlockAchievement(GPGSIds::achievement_amazing_player);
    // A month later, so a second unlock that overwrote the date would show up in the comparison.
    now = "2026-06-01 18:00";
    googlePlayScript::UnlockAchievement(GPGSIds::achievement_amazing_player);
    // An unknown id must add no entry, which the exact match with expected proves.
    googlePlayScript::UnlockAchievement("not-an-achievement");
    const std::vector<std::string> expected{std::string(GPGSIds::achievement_amazing_player) +
                                            "@2026-05-01 09:30"};
    EXPECT_EQ(Unlocked(), expected);
    Restart();
    EXPECT_EQ(Unlocked(), expected);
    EXPECT_TRUE(std::filesystem::exists(folder.path + LocalGameServices::kFileName));
    // All five are listed, in the order they are earned.
    const auto list = Gs().Achievements();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].name, "Amazing Player");
    EXPECT_EQ(list[4].id, GPGSIds::achievement_extraordinary_player);
}

TEST_P(GameServicesTest, TheLeaderboardKeepsEveryScoreHighestFirst) {
    // The 12 comes twice on purpose: equal scores each need their own row, so neither may replace
    // the other.
    for (std::int64_t s : {5, 12, 3, 12, 1})
        googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score, s);
    // Were the boards mixed up, this 99 would head the list.
    googlePlayScript::AddScoreToLeaderboard("another-board", 99);
    EXPECT_EQ(Scores(), (std::vector<std::int64_t>{12, 12, 5, 3, 1}));
    Restart();
    EXPECT_EQ(Scores(), (std::vector<std::int64_t>{12, 12, 5, 3, 1}));
    // Adds 100 to 111 to the five already kept, 17 in all. The board shows the ten highest, 111
    // down to 102, so 101, 100 and the first five fall off the end.
    for (int i = 0; i < 12; ++i)
        googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score, 100 + i);
    const auto top = Gs().TopScores(GPGSIds::leaderboard_best_score);
    ASSERT_EQ(top.size(), static_cast<std::size_t>(LocalGameServices::kLeaderboardRows));
    EXPECT_EQ(top.front().score, 111);
    EXPECT_EQ(top.back().score, 102);
    EXPECT_EQ(top.front().date, "2026-05-01 09:30");
    EXPECT_EQ(top.front().playerName, "Player");
}

// Each run starts its scores after the last one kept: equal scores stay in the order they were
// reported across restarts, and a new run's score never takes an earlier one's place.
TEST_P(GameServicesTest, ScoresReportedOverSeveralRunsAreAllKeptInTheirOrder) {
    // The run's name is used as the date, so each row on the board tells which run reported it.
    const std::vector<std::pair<const char*, std::vector<std::int64_t>>> runs = {
        {"run 1", {12, 30}}, {"run 2", {12, 30}}, {"run 3", {12}}};
    for (const auto& [run, scores] : runs) {
        now = run;
        for (std::int64_t s : scores)
            googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score, s);
        // Ends the run, so the next one has to work out where its scores start from the file
        // alone.
        Restart();
    }
    // Both 30s come before the three 12s, and within each group the earlier run comes first. A
    // missing row would mean that one run had overwritten another's score.
    const std::vector<std::string> expected = {"30 run 1", "30 run 2", "12 run 1", "12 run 2",
                                               "12 run 3"};
    std::vector<std::string> board;
    for (const auto& e : Gs().TopScores(GPGSIds::leaderboard_best_score))
        board.push_back(std::to_string(e.score) + " " + e.date);
    EXPECT_EQ(board, expected);
}

// Stands in for the scene's screen where there is no scene. Only banners are recorded, as the case
// using it opens neither list.
class RecordingPresenter : public services::IGameServicesPresenter {
  public:
    void ShowAchievements(const std::vector<services::AchievementInfo>&) override {}
    void ShowLeaderboard(const std::string&, const std::vector<services::ScoreEntry>&) override {}
    void ShowBanner(const std::string& text) override { banners.push_back(text); }
    std::vector<std::string> banners;
};

TEST_P(GameServicesTest, OnlyTheFirstUnlockShowsItsBannerEvenAfterARestart) {
    RecordingPresenter presenter;
    // The services are handed the address of a local, so ClearPresenter has to be called before
    // the case ends and TearDown uses the services again.
    Gs().SetPresenter(&presenter);
    // The third step is the one that needs the file: after the restart, only what was saved can
    // tell that the achievement is already unlocked. The fourth shows that the silence belongs to
    // that achievement and not to the presenter.
    const struct {
        const char* id;
        bool restartFirst;
        bool banner;
    } steps[] = {
        {GPGSIds::achievement_amazing_player, false, true},
        {GPGSIds::achievement_amazing_player, false, false},
        {GPGSIds::achievement_amazing_player, true, false},
        {GPGSIds::achievement_fantastic_player, false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id);
        if (step.restartFirst) Restart();
        presenter.banners.clear();
        bool ok = false;
        // The callback has run by the time ReportProgress returns, as ok is checked on the next
        // line. A repeated unlock reports success too; only its banner is left out.
        Gs().ReportProgress(step.id, 100.0, [&](bool saved) { ok = saved; });
        EXPECT_TRUE(ok);
        EXPECT_EQ(presenter.banners.size(), step.banner ? 1u : 0u);
        now = "2026-07-01 12:00";  // a later unlock of the same one keeps its first date
    }
    Gs().ClearPresenter(&presenter);
    Restart();
    // The first id was unlocked before now moved on and the second after it, hence the two
    // different dates.
    EXPECT_EQ(Unlocked(),
              (std::vector<std::string>{
                  std::string(GPGSIds::achievement_amazing_player) + "@2026-05-01 09:30",
                  std::string(GPGSIds::achievement_fantastic_player) + "@2026-07-01 12:00"}));
}

TEST_P(GameServicesTest, AnUnusableFolderKeepsTheServicesWorkingForTheRun) {
    engine::platform::Hooks hooks;
    // Two levels that do not exist below the temporary folder, so the services have nowhere to
    // keep a file.
    hooks.dataFolder = folder.path + "missing/deeper/";
    engine::platform::Install(hooks);
    // Comes after Install, so the next use of the services starts with the new folder.
    Restart();
    googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score, 8);
    googlePlayScript::UnlockAchievement(GPGSIds::achievement_champ_player);
    // Read without another restart: all that is promised here is that scores and achievements last
    // for this run.
    EXPECT_EQ(Scores(), std::vector<std::int64_t>{8});
    EXPECT_EQ(Unlocked().size(), 1u);
}

TEST_P(GameServicesTest, WithoutADataFolderNothingIsWrittenWhereTheRunStarted) {
    engine::platform::Reset();  // no folder installed, as in tests and tools
    const std::filesystem::path stray =
        std::filesystem::current_path() / LocalGameServices::kFileName;
    // A file left by an earlier run would fail the last check for the wrong reason. Removing one
    // that is not there does no harm.
    std::filesystem::remove(stray);
    Restart();
    googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score, 8);
    EXPECT_EQ(Scores(), std::vector<std::int64_t>{8});
    EXPECT_FALSE(std::filesystem::exists(stray));
}

// --- on the play scene ---

class ServicesSceneTest : public atest::SceneTest {
  protected:
    // Searches the fixture's own world; cases that build another world look in that one
    // themselves.
    services::ServicesScreen& Screen() {
        auto* s = atest::FindInWorld<services::ServicesScreen>(world);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Keeps only the texts that are really showing, so a hidden row, or a row under a hidden
    // parent, does not count. An empty list on screen therefore gives an empty vector.
    std::vector<std::string> Rows(std::vector<engine::UIText*>& texts) {
        std::vector<std::string> out;
        for (auto* t : texts) {
            if (t->gameObject().activeInHierarchy()) out.push_back(t->text);
        }
        return out;
    }
};

// The scene's cases whose next run reads the file back, on every kind of file.
class ServicesSceneOnEachFormat : public ServicesSceneTest,
                                  public testing::WithParamInterface<FormatCase> {
  protected:
    void SetUp() override {
        Gs().fileFormat = GetParam().format;  // before the scene signs in and opens the file
        ServicesSceneTest::SetUp();
    }
    void TearDown() override {
        // The format is cleared last, so it stays the same for as long as the scene and the
        // services are being taken down.
        ServicesSceneTest::TearDown();
        Gs().fileFormat = nullptr;
    }
};

INSTANTIATE_TEST_SUITE_P(Formats, ServicesSceneOnEachFormat, testing::ValuesIn(AllFormats()),
                         FormatName);

TEST_P(ServicesSceneOnEachFormat, TheLocalPlayerSignsInOnceAtStart) {
    EXPECT_TRUE(Gs().IsAuthenticated());
    EXPECT_EQ(Gs().signInAttempts(), 1);
    EXPECT_NE(googlePlayScript::instance, nullptr);
    services::ServicesScreen& screen = Screen();
    EXPECT_TRUE(screen.banner->activeSelf());
    EXPECT_EQ(screen.bannerText->text, "Signed in as Player");
    // Just past the banner's own time, so the check follows that setting if it changes.
    Seconds(screen.bannerSeconds + 0.2f);
    EXPECT_FALSE(screen.banner->activeSelf());

    // The scene loaded again in the same run: the player is signed in, no new sign-in.
    {
        // A second world next to the fixture's, in its own block so that it is gone before the
        // restart below.
        engine::World again(2);
        scene::BuildPlayScene(again);
        again.RunFrame(scenetest::kFrame);
        EXPECT_EQ(Gs().signInAttempts(), 1);
    }
    // The next run signs in again and is welcomed back.
    Restart();
    engine::World next(3);
    scene::BuildPlayScene(next);
    // One and not two, because the count starts again with each run. No frame has been run here:
    // the sign-in and its banner text are done when BuildPlayScene returns. The changed greeting
    // depends on what the file remembers, which is why this case runs on each format.
    EXPECT_EQ(Gs().signInAttempts(), 1);
    EXPECT_EQ(atest::FindInWorld<services::ServicesScreen>(next)->bannerText->text,
              "Welcome back, Player");
}

TEST_F(ServicesSceneTest, ADeclinedSignInLeavesTheGamePlayable) {
    // SetUp has already signed the player in. The restart undoes that, and the refusal has to be
    // set before the scene is built, since building it signs in.
    Restart();
    Gs().signInAccepted = false;
    engine::World declined(4);
    scene::PlayScene s = scene::BuildPlayScene(declined);
    declined.RunFrame(scenetest::kFrame);
    EXPECT_FALSE(Gs().IsAuthenticated());
    // The refused attempt is counted and is not repeated by the frame that follows.
    EXPECT_EQ(Gs().signInAttempts(), 1);
    s.uiManager->OnPlayButton();
    declined.RunFor(1.5f);
    EXPECT_EQ(s.gameManager->nTurn, 1);
    googlePlayScript::ShowAcheievemnt();  // the screens still open
    EXPECT_TRUE(atest::FindInWorld<services::ServicesScreen>(declined)->IsOpen());
}

TEST_F(ServicesSceneTest, TheControllersReportsReachTheServices) {
    Gs().clock = [] { return std::string("2026-02-03 04:05"); };
    // Turn 24 is one short of the first achievement and must unlock nothing; turn 25 unlocks it.
    // The count of one and the check of entry 0 together prove both.
    scene.gameManager->UnlockAchievement(24);
    scene.gameManager->UnlockAchievement(25);
    scene.gameManager->AddScoreToLeaderBoard(17);
    scene.gameManager->AddScoreToLeaderBoard(3);  // below the best: still on the board
    int unlocked = 0;
    for (const auto& a : Gs().Achievements()) unlocked += a.unlocked ? 1 : 0;
    EXPECT_EQ(unlocked, 1);
    EXPECT_TRUE(Gs().Achievements()[0].unlocked);
    EXPECT_EQ(Screen().bannerText->text, "Achievement unlocked: Amazing Player");
    const auto top = Gs().TopScores(GPGSIds::leaderboard_best_score);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].score, 17);
    EXPECT_EQ(top[1].score, 3);
}

TEST_F(ServicesSceneTest, TheAchievementsAndLeaderboardScreensShowWhatIsKept) {
    Gs().clock = [] { return std::string("2026-02-03 04:05"); };
    googlePlayScript::UnlockAchievement(GPGSIds::achievement_fantastic_player);
    services::ServicesScreen& screen = Screen();

    Click(ui().buttons.achievements);
    ASSERT_TRUE(screen.IsOpen());
    EXPECT_TRUE(services::IsOverlayShowing());
    EXPECT_EQ(screen.title->text, "Achievements");
    EXPECT_EQ(Rows(screen.rowNames),
              (std::vector<std::string>{"Amazing Player", "Fantastic Player", "Mind-blowing Player",
                                        "Champ Player", "Extraordinary Player"}));
    // In the same order as the names above, so the second state belongs to Fantastic Player, and
    // so does rowDetails[1] below.
    EXPECT_EQ(Rows(screen.rowStates),
              (std::vector<std::string>{"Locked", "Unlocked", "Locked", "Locked", "Locked"}));
    EXPECT_EQ(screen.rowDetails[1]->text, "Reach turn 75 - 2026-02-03 04:05");
    screen.Close();
    EXPECT_FALSE(services::IsOverlayShowing());

    Click(ui().buttons.leaderboard);
    // With no scores the rows are hidden and the empty text takes their place; once there are
    // scores, it is the other way round.
    EXPECT_TRUE(Rows(screen.rowNames).empty());
    EXPECT_TRUE(screen.emptyText->gameObject().activeInHierarchy());
    screen.Close();
    // The lower score goes in first, so rows of 31 and then 9 prove that the screen shows them by
    // rank and not by arrival.
    googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score, 9);
    googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score, 31);
    Click(ui().buttons.leaderboard);
    EXPECT_EQ(screen.title->text, "Best Score");
    EXPECT_EQ(Rows(screen.rowNames), (std::vector<std::string>{"1.  Player", "2.  Player"}));
    EXPECT_EQ(Rows(screen.rowStates), (std::vector<std::string>{"31", "9"}));
    EXPECT_EQ(Rows(screen.rowDetails),
              (std::vector<std::string>{"2026-02-03 04:05", "2026-02-03 04:05"}));
    EXPECT_FALSE(screen.emptyText->gameObject().activeInHierarchy());
    engine::UIButton* close =
        screen.panel->FindChild("Card")->FindChild("CloseButton")->GetComponent<engine::UIButton>();
    Click(close);
    EXPECT_FALSE(screen.IsOpen());
}

}  // namespace

namespace {

// Strict comparisons: rectangles that only share an edge do not overlap. One ending at x = 10 and
// one starting there give 10 < 10, which is false.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// The sign-in and achievement banner, measured with the real fonts: it hides no button, score,
// heading or toast on any screen, and its longest messages fit.
class ServicesBannerMeasured : public ServicesSceneTest {
  protected:
    void SetUp() override {
        ServicesSceneTest::SetUp();
        // A skip in SetUp still leads to TearDown, so Detach also runs when Attach was never
        // reached.
        if (!renderer_.Init(nullptr, 720, 1280)) GTEST_SKIP() << "no font to measure with";
        sceneRenderer_.Attach(world);
    }
    void TearDown() override {
        // Detached while the world it was attached to still exists.
        sceneRenderer_.Detach();
        ServicesSceneTest::TearDown();
    }
    // Walks the tree depth first, an object's own components before its children, and does not ask
    // whether an object is active. The cast also matches types derived from T.
    template <class T>
    static void Collect(engine::GameObject& o, std::vector<T*>& out) {
        for (const auto& c : o.components()) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (auto* child : o.children()) Collect(*child, out);
    }

  private:
    engine::render::Renderer renderer_;
    // Refers to renderer_, so it has to be declared after it: members are destroyed in reverse
    // order, and this one must go first.
    engine::SceneRenderer sceneRenderer_{renderer_};
};

TEST_F(ServicesBannerMeasured, TheBannerCoversNothingThatMattersAndItsTextsFit) {
    services::ServicesScreen& screen = Screen();
    ASSERT_TRUE(screen.banner->activeSelf());
    const engine::Rect banner = screen.banner->GetComponent<engine::UIElement>()->CanvasRect();

    UIManager& m = ui();
    for (engine::GameObject* s : {m.titlecard, m.hud, m.pause, m.gameOver, m.continueMenu, m.shop,
                                  m.settings, m.guide, &Toast::instance->gameObject()}) {
        const bool was = s->activeSelf();
        // Switched on for measuring and put back to its former state below, so no screen stays
        // open that was closed before.
        s->SetActive(true);
        std::vector<engine::UIButton*> buttons;
        Collect(*s, buttons);
        for (engine::UIButton* b : buttons) {
            EXPECT_FALSE(Overlap(b->CanvasRect(), banner))
                << s->name() << "/" << b->gameObject().name();
        }
        std::vector<engine::UIText*> texts;
        Collect(*s, texts);
        for (engine::UIText* t : texts) {
            EXPECT_FALSE(Overlap(t->CanvasRect(), banner))
                << s->name() << "/" << t->gameObject().name() << " \"" << t->text << "\"";
        }
        s->SetActive(was);
    }

    std::vector<std::string> messages = {"Signed in as Player", "Welcome back, Player"};
    // Built from the services' own list, so an achievement added later is measured as well.
    for (const auto& a : Gs().Achievements()) messages.push_back("Achievement unlocked: " + a.name);
    for (const std::string& text : messages) {
        screen.bannerText->text = text;
        EXPECT_LE(screen.bannerText->PreferredWidth(), screen.bannerText->CanvasRect().width)
            << text;
    }
    // Keeps the width check honest: a smaller font would make any message fit.
    EXPECT_GE(screen.bannerText->fontSize, 24.0f) << "still readable";
}

}  // namespace
