// What set-up does once, when the controller starts: the brick-table checks, the saved
// colour, the subscriptions, the advertising service and the launcher's hand-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/sound_manager.h"
#include "engine/audio/audio_players.h"
#include "engine/platform/platform.h"
#include "launcher/input_manager.h"
#include "launcher/player.h"
#include "screens/ui_manager.h"
#include "tests/scene/setup_fixture.h"
#include "vocabulary/saved_keys.h"

namespace setuptest {
namespace {

using Ferrowind::Glimra::GameManager;
using Ferrowind::Glimra::Player;

// Records what the scene holds just before the first frame, so a test can tell what set-up
// changed. The base fixture calls BeforeBuild, builds the scene, calls BeforeStart and then runs
// the one frame in which set-up happens.
class SetUpWiring : public SetupTest {
  protected:
    // The preference store is already installed but no scene exists yet, so whatever reads the
    // index while building or starting finds 3.
    void BeforeBuild() override { prefs->SetInt(Ferrowind::Glimra::SavedKeys::SELECTED_INDEX, 3); }
    void BeforeStart() override {
        // The first frame rescales the launcher and fills its dots, so the starting values must be
        // copied here.
        launcherScaleBefore = scene.player->transform().localScale();
        dotsBefore = scene.player->trajectoryDots.size();
    }
    engine::Vec3 launcherScaleBefore;
    std::size_t dotsBefore = 0;
};

TEST_F(SetUpWiring, KeepsScreenAwakeLoadsColourAndStartsAds) {
    EXPECT_FALSE(gm().setUpFailed) << gm().setUpError;
    EXPECT_TRUE(engine::platform::Recorded().screenAwake);
    EXPECT_EQ(Ferrowind::Glimra::chosenBallColor, 3);
    // The fixture resets this shared service before each build, so a running service here was
    // started by this scene.
    EXPECT_TRUE(services::AdService::Instance().IsInitialized());
    EXPECT_EQ(services::AdService::Instance().gameIdForTests(), gm().adsGameId);
    EXPECT_TRUE(gm().particlesList.empty());
    EXPECT_TRUE(gm().cells.empty());
    EXPECT_EQ(gm().nTurn, 0);
    ASSERT_NE(gm().gridContainer, nullptr);
    EXPECT_EQ(gm().gridContainer->name(), "Grid");
}

TEST_F(SetUpWiring, StartsTheGameMusic) {
    // Each pointer is asserted before the next line follows it, so a missing link ends the test
    // instead of crashing the run.
    auto* sound = Ferrowind::Glimra::SoundManager::instance;
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->bgMusicSource, nullptr);
    ASSERT_NE(sound->bgMusicSource->clip, nullptr);
    EXPECT_EQ(sound->bgMusicSource->clip->name(), "Game");
}

// One handler per event is the rule: with none the button would do nothing, with two a single
// click would be handled twice.
TEST_F(SetUpWiring, SubscribesEveryScreenEventOnce) {
    UIManager& ui = *scene.uiManager;
    // Only events without an argument that belong to this screen manager fit in the list; the
    // class-wide ones and the player's are counted separately below.
    const std::vector<const engine::Event<>*> events = {&ui.PlayButtonClicked,
                                                        &ui.RateButtonClicked,
                                                        &ui.MainMenuButtonClicked,
                                                        &ui.ReplayButtonClicked,
                                                        &ui.ShopButtonClicked,
                                                        &ui.SettingButtonClicked,
                                                        &ui.SettingBackButtonClicked,
                                                        &ui.ShopBackButtonClicked,
                                                        &ui.PauseButtonclicked,
                                                        &ui.ResumeButtonclicked,
                                                        &ui.PauseMainMenuButtonclicked,
                                                        &ui.PauseRestartButtonclicked,
                                                        &ui.AchievementButtonclicked,
                                                        &ui.LeaderBoardButtonclicked,
                                                        &ui.HelpButtoncliked,
                                                        &ui.HelpButtonBackcliked,
                                                        &ui.ContinueClicked,
                                                        &ui.ContinueBackClicked};
    // A failure prints the zero-based place in the list above, so "event 4" is ShopButtonClicked.
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i]->Count(), 1u) << "event " << i;
    // These two lists are shared by the whole class, so a count of 1 also shows that no earlier
    // scene left a handler behind.
    EXPECT_EQ(UIManager::ChangeBallColor.Count(), 1u);
    EXPECT_EQ(UIManager::UpdateHudCoins.Count(), 1u);
    EXPECT_EQ(scene.player->Lose.Count(), 1u);
    EXPECT_EQ(scene.player->TurnEnded.Count(), 1u);
}

// The class-wide lists outlive a scene: a whole match torn down mid-turn leaves none of its
// behaviours on them, and raising them afterwards reaches nothing freed (ASan).
TEST(SceneTeardown, LeavesNothingOnTheClassWideLists) {
    using Ferrowind::Glimra::AudioManager;
    using Ferrowind::Glimra::InputManager;
    // The order matters: index 2 is OnSwipeEnded, which the check on before[2] relies on.
    auto counts = [] {
        return std::vector<std::size_t>{InputManager::OnSwipeStarted.Count(),
                                        InputManager::OnSwipe.Count(),
                                        InputManager::OnSwipeEnded.Count(),
                                        InputManager::OnSwipeCancelled.Count(),
                                        UIManager::ChangeBallColor.Count(),
                                        UIManager::UpdateHudCoins.Count(),
                                        AudioManager::OnSoundStatusChangedEvent.Count(),
                                        AudioManager::OnMusicStatusChangedEvent.Count()};
    };
    // The baseline is whatever is registered now, not an assumed zero, so the test doesn't depend
    // on what ran earlier in the process.
    const std::vector<std::size_t> before = counts();
    {
        // A local fixture lets the whole scene be built, torn down and destroyed inside one block,
        // while the test goes on to look at the lists. The framework doesn't run this object, so
        // TestBody calls SetUp and TearDown itself.
        struct Match : SetupTest {
            void TestBody() override {
                SetUp();
                Click(scene.uiManager->buttons.play);
                Frames(30);  // the turn waits for the aim: the launcher is on the swipe lists
                // Must be read before TearDown, while the launcher is still listening.
                swipeHandlers = InputManager::OnSwipeEnded.Count();
                TearDown();
            }
            std::size_t swipeHandlers = 0;
        } match;
        match.TestBody();
        // Proves that the match did add a swipe handler; otherwise equal counts before and after
        // would show nothing.
        EXPECT_GT(match.swipeHandlers, before[2]);
    }
    EXPECT_EQ(counts(), before);
    // Raised after the match object itself is gone, so any handler left behind would run on
    // destroyed objects.
    InputManager::OnSwipeEnded.Raise({});
    UIManager::ChangeBallColor.Raise();
    UIManager::UpdateHudCoins.Raise(3);
    AudioManager::OnSoundStatusChangedEvent.Raise(true);
}

TEST_F(SetUpWiring, HandsTheLauncherItsValues) {
    Player& p = *scene.player;
    // The launcher and its balls scale with the cell: the default camera's cell of 0.803571 gives
    // a factor of about 1.125.
    const float k = gm().stepX * 1.4f;
    const engine::Vec3 scale = p.transform().localScale();
    EXPECT_FLOAT_EQ(scale.x, launcherScaleBefore.x * k);
    EXPECT_FLOAT_EQ(scale.y, launcherScaleBefore.y * k);
    EXPECT_FLOAT_EQ(p.BallScale, k);
    // Values handed over unchanged are compared exactly; the scales above are products and may
    // differ by float rounding.
    EXPECT_EQ(p.Speed, gm().speed);
    EXPECT_EQ(p.SpawnFrequency, gm().spawnFrequency);
    EXPECT_EQ(p.ScreenRect, gm().screenRect);
    // No dots existed before the first frame, so those found on the next line were made during it.
    EXPECT_EQ(dotsBefore, 0u);
    EXPECT_FALSE(p.trajectoryDots.empty());  // the launcher built its preview dots
}

class AdsAlreadyStarted : public SetupTest {
  protected:
    // Runs after the fixture's reset and before set-up, so the controller finds the service
    // already initialised.
    void BeforeStart() override {
        services::AdService::Instance().Initialize("started-elsewhere", false);
    }
};

TEST_F(AdsAlreadyStarted, AreLeftAsTheyAre) {
    // A second Initialize from set-up would have put the scene's own game id here.
    EXPECT_EQ(services::AdService::Instance().gameIdForTests(), "started-elsewhere");
}

// Sums of the weights, added in table order.
class WeightSums : public SetupTest {
  protected:
    void BeforeStart() override {
        // The number of templates must equal the number of weights, or set-up stops before it adds
        // anything up.
        gm().brickTemplates.resize(3);
        gm().brickProbabilities = {0.5f, 0.25f, 0.25f};
        gm().brickProbability = 0.3f;
        gm().powerUpProbability = 0.1f;
        gm().emptyProbabilty = 0.2f;
    }
};

TEST_F(WeightSums, AreAddedInOrder) {
    // 0.5, 0.25 and 0.25 are exact in binary, so the sum is exactly 1 and needs no tolerance.
    EXPECT_EQ(gm().maxCellProbability, 1.0f);
    // Float addition rounds at each step, so the exact comparison holds only for this order:
    // brick, power-up, empty.
    const float expected = (0.3f + 0.1f) + 0.2f;
    EXPECT_EQ(gm().maxSpawnProbability, expected);
    EXPECT_FLOAT_EQ(gm().maxSpawnProbability, 0.6f);
}

// Scene values that stop set-up.
struct BadTable {
    const char* name;
    std::size_t templates;
    std::vector<float> weights;
    int minPeriod, maxPeriod;
    // Otherwise a fragment that must occur both in setUpError and on the error stream.
    const char* message;  // empty: set-up goes on
};

class BrickTables : public SetupTest, public ::testing::WithParamInterface<BadTable> {
  protected:
    // Capturing starts last, just before the first frame, so the text collected comes from set-up
    // and not from building the scene.
    void BeforeStart() override {
        const BadTable& t = GetParam();
        gm().brickTemplates.resize(t.templates);
        gm().brickProbabilities = t.weights;
        gm().nTurnToUpgradeMinCellCount = t.minPeriod;
        gm().nTurnToUpgradeMaxCellCount = t.maxPeriod;
        ::testing::internal::CaptureStderr();
    }
};

TEST_P(BrickTables, StopSetUpWithAClearError) {
    // Comes before any branch or return: it also ends the capture, and the next case can't start
    // its own while one is active.
    const std::string err = ::testing::internal::GetCapturedStderr();
    const BadTable& t = GetParam();
    const std::string message = t.message;
    // Needs its own branch, since searching for an empty string succeeds in any text.
    if (message.empty()) {
        EXPECT_FALSE(gm().setUpFailed) << gm().setUpError;
        EXPECT_NE(gm().gridContainer, nullptr);
        EXPECT_EQ(scene.uiManager->PlayButtonClicked.Count(), 1u);
        return;
    }
    EXPECT_TRUE(gm().setUpFailed);
    EXPECT_NE(gm().setUpError.find(message), std::string::npos) << gm().setUpError;
    EXPECT_NE(err.find(message), std::string::npos) << err;
    // None of the later steps ran: no grid, no subscriptions, so no match can start.
    EXPECT_EQ(gm().gridContainer, nullptr);
    // Still zero because the cell size is worked out only after the table checks have passed.
    EXPECT_EQ(gm().stepX, 0.0f);
    EXPECT_EQ(scene.uiManager->PlayButtonClicked.Count(), 0u);
    EXPECT_EQ(scene.player->TurnEnded.Count(), 0u);
    // Raises the play event itself rather than trusting the count, then gives two frames for any
    // match to begin and fill cells.
    scene.uiManager->PlayButtonClicked.Raise();
    Frames(2);
    EXPECT_TRUE(gm().cells.empty());
}

// Each bad row breaks one rule and keeps the others. LengthsDiffer has weights adding up to 1, so
// only 5 against 2 can stop it; NoTemplates has equal lengths, so its sum of 0 does;
// WeightsBelowZero adds up to -0.5. The last row shows that single zero weights are allowed while
// the total is above 0.
INSTANTIATE_TEST_SUITE_P(
    SetUp, BrickTables,
    ::testing::Values(BadTable{"LengthsDiffer", 5, {0.5f, 0.5f}, 4, 1, "same length"},
                      BadTable{
                          "WeightsAllZero", 3, {0.0f, 0.0f, 0.0f}, 4, 1, "add up to more than 0"},
                      BadTable{"WeightsBelowZero", 2, {-1.0f, 0.5f}, 4, 1, "add up to more than 0"},
                      BadTable{"NoTemplates", 0, {}, 4, 1, "add up to more than 0"},
                      BadTable{"MinPeriodZero", 3, {1.0f, 0.0f, 0.0f}, 0, 1, "at least 1"},
                      BadTable{"MaxPeriodZero", 3, {1.0f, 0.0f, 0.0f}, 4, 0, "at least 1"},
                      BadTable{"OneZeroZeroIsFine", 3, {1.0f, 0.0f, 0.0f}, 4, 1, ""}),
    [](const ::testing::TestParamInfo<BadTable>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace setuptest
