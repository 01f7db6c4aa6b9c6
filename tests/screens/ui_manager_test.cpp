// The screen manager on its own: bare screen objects, events counted, the back key pressed
// through the input queue the way the platform delivers it.
#include "screens/ui_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/world.h"
#include "services/ad_service.h"

namespace {

using GS = UIManager::GameState;

class UIManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The platform's records and the ad service are shared by the whole process, so both are
        // cleared before the scene is built.
        engine::platform::Reset();
        services::AdService::Instance().ResetForTests();  // no video left up by another test
        auto screen = [this](const char* name, bool active) {
            engine::GameObject& o = world.CreateObject(name);
            o.SetActive(active);
            return &o;
        };
        // Every screen starts shown, so start-up is seen to hide the ones it must.
        m = &world.CreateObject("UIManager").AddComponent<UIManager>();
        // The title card begins hidden while game over and the HUD begin shown, the reverse of
        // what start-up must leave, so each of the three has to change. The bottom HUD begins
        // shown to prove that start-up leaves it alone.
        m->titlecard = screen("Title", false);
        m->gameOver = screen("GameOver", true);
        m->hud = screen("HUD", true);
        m->shop = screen("Shop", false);
        m->settings = screen("Settings", false);
        m->pause = screen("Pause", false);
        m->bottomHud = screen("BottomHUD", true);
        m->guide = screen("Guide", false);
        m->continueMenu = screen("Continue", false);
        // Each text begins as "-", which marks a label nobody has written to; the coin test relies
        // on it.
        auto text = [this](const char* name) {
            return &world.CreateObject(name).AddComponent<engine::UIText>(engine::Rect{}, "-",
                                                                          30.0f, engine::Color{});
        };
        m->gameOverCurrentScore = text("GOScore");
        m->gameOverBestScore = text("GOBest");
        m->hudCurrentScore = text("HudScore");
        m->hudBestScore = text("HudBest");
        m->hudCoins = text("HudCoins");
        // The manager's start-up runs in this frame and switches screens, so every screen and text
        // must be assigned before it.
        world.RunFrame(kFrame);  // Start
    }
    void TearDown() override { engine::platform::Reset(); }

    /// Counts every raise of every event by name.
    void Listen() {
        struct E {
            const char* name;
            engine::Event<>* ev;
        };
        // Pairs each event of this manager with a short name, so that a raise can be checked by
        // comparing strings.
        const E all[] = {
            {"Play", &m->PlayButtonClicked},
            {"Shop", &m->ShopButtonClicked},
            {"Rate", &m->RateButtonClicked},
            {"Replay", &m->ReplayButtonClicked},
            {"MainMenu", &m->MainMenuButtonClicked},
            {"Setting", &m->SettingButtonClicked},
            {"SettingBack", &m->SettingBackButtonClicked},
            {"ShopBack", &m->ShopBackButtonClicked},
            {"Pause", &m->PauseButtonclicked},
            {"Resume", &m->ResumeButtonclicked},
            {"PauseMainMenu", &m->PauseMainMenuButtonclicked},
            {"PauseRestart", &m->PauseRestartButtonclicked},
            {"LeaderBoard", &m->LeaderBoardButtonclicked},
            {"Achievement", &m->AchievementButtonclicked},
            {"ContinueAfterGameOver", &m->ContinueAfterGameOver},
            {"Help", &m->HelpButtoncliked},
            {"HelpBack", &m->HelpButtonBackcliked},
            {"Continue", &m->ContinueClicked},
            {"ContinueBack", &m->ContinueBackClicked},
        };
        for (const E& e : all) {
            // Copied into the handler, because the table is local and gone once Listen returns; a
            // handler holding a reference to e would dangle.
            std::string name = e.name;
            e.ev->Add([this, name] { raised.push_back(name); });
        }
    }

    // The key is queued before the frame runs, so that very frame sees it go down.
    void BackKey() {
        world.input().QueueBackKey();
        world.RunFrame(kFrame);
    }

    static constexpr float kFrame = 1.0f / 64.0f;
    engine::World world;
    UIManager* m = nullptr;
    std::vector<std::string> raised;
};

TEST_F(UIManagerTest, StartUpShowsTheTitleCardAndHidesGameOverAndHud) {
    EXPECT_TRUE(m->titlecard->activeSelf());
    EXPECT_FALSE(m->gameOver->activeSelf());
    EXPECT_FALSE(m->hud->activeSelf());
    // lastScreen decides what the back key does, so start-up must point it at the title card as
    // well as show the card.
    EXPECT_EQ(m->lastScreen, m->titlecard);
    EXPECT_EQ(m->gameState, GS::start);
    // The others keep what the scene gave them.
    EXPECT_TRUE(m->bottomHud->activeSelf());
    EXPECT_FALSE(m->pause->activeSelf());
}

TEST_F(UIManagerTest, DisplayOperationsShowHideAndTrackTheScreenOnTop) {
    // One row for each display operation. Pointers to members let the same loop drive them all:
    // the operation, the screen it must switch, and the screen that lastScreen must name after
    // hiding.
    struct Case {
        const char* name;
        void (UIManager::*op)(bool);
        engine::GameObject* UIManager::*screen;
        engine::GameObject* UIManager::*lastWhenHidden;  // null member: unchanged
    };
    const Case cases[] = {
        {"Titlecard", &UIManager::DisplayTitlecard, &UIManager::titlecard, nullptr},
        {"GameOver", &UIManager::DisplayGameOver, &UIManager::gameOver, nullptr},
        {"HUD", &UIManager::DisplayHUD, &UIManager::hud, nullptr},
        {"Pause", &UIManager::DisplayPause, &UIManager::pause, nullptr},
        {"Continue", &UIManager::DisplayContinue, &UIManager::continueMenu, nullptr},
        {"Setting", &UIManager::DisplaySetting, &UIManager::settings, &UIManager::titlecard},
        {"Help", &UIManager::DisplayHelp, &UIManager::guide, &UIManager::titlecard},
        {"Shop", &UIManager::DisplayShop, &UIManager::shop, &UIManager::titlecard},
    };
    // Called through a reference: GCC 12's UBSan misreads `ptr->*member_function` here.
    UIManager& u = *m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (u.*c.op)(true);
        EXPECT_TRUE((m->*c.screen)->activeSelf());
        EXPECT_EQ(m->lastScreen, m->*c.screen);
        m->lastScreen = m->bottomHud;  // a marker, to see whether hiding touches it
        (u.*c.op)(false);
        EXPECT_FALSE((m->*c.screen)->activeSelf());
        // Settings, help and the shop hand lastScreen to the title card when they close; the
        // others must leave the marker alone. The shop row depends on the state being start, since
        // during a match closing it leads to the continue offer.
        EXPECT_EQ(m->lastScreen, c.lastWhenHidden ? m->*c.lastWhenHidden : m->bottomHud);
    }
}

TEST_F(UIManagerTest, SettingsAndHelpClosedHandTheBackKeyToTheTitleCardStillShown) {
    m->DisplaySetting(true);
    m->DisplaySetting(false);
    EXPECT_EQ(m->lastScreen, m->titlecard);
    // Opening and closing settings never switched the title card off, so handing lastScreen back
    // to it is enough.
    EXPECT_TRUE(m->titlecard->activeSelf());
    m->DisplayHelp(true);
    m->DisplayHelp(false);
    EXPECT_EQ(m->lastScreen, m->titlecard);
}

TEST_F(UIManagerTest, GameOverAlwaysEndsTheMatchStateButOnlyShowingMovesLastScreen) {
    m->gameState = GS::playing;
    m->lastScreen = m->hud;
    // Even hiding game over puts the state back to start, so code that hides it to begin a match
    // must set playing afterwards, not before. lastScreen stays on the HUD, because nothing new
    // came on top.
    m->DisplayGameOver(false);
    EXPECT_EQ(m->gameState, GS::start);
    EXPECT_EQ(m->lastScreen, m->hud);
    m->gameState = GS::playing;
    m->DisplayGameOver(true);
    EXPECT_EQ(m->gameState, GS::start);
    EXPECT_EQ(m->lastScreen, m->gameOver);
}

TEST_F(UIManagerTest, ClosingTheShopDuringAMatchBringsTheOfferBack) {
    m->gameState = GS::playing;
    m->DisplayShop(true);
    // The state decides where closing leads: while playing, the continue offer is shown and
    // becomes lastScreen, so the next back key acts on the offer and not on the title card.
    m->DisplayShop(false);
    EXPECT_TRUE(m->continueMenu->activeSelf());
    EXPECT_EQ(m->lastScreen, m->continueMenu);
    EXPECT_FALSE(m->shop->activeSelf());

    // Puts away the offer left by the first half; otherwise the check below would see it still
    // active and prove nothing.
    m->continueMenu->SetActive(false);
    m->gameState = GS::start;
    m->DisplayShop(true);
    m->DisplayShop(false);
    EXPECT_FALSE(m->continueMenu->activeSelf());
    EXPECT_EQ(m->lastScreen, m->titlecard);
}

// A screen whose on-show action counts, to see that showing a shown screen does not rerun it.
class CountsShows : public engine::Behaviour {
  public:
    int shows = 0;

  protected:
    // Runs when the component becomes active, which includes being added to an object that is
    // already active. That is why the probe begins at 1 in the test below.
    void OnEnable() override { ++shows; }
};

TEST_F(UIManagerTest, ShowingAShownScreenRunsNothingAgain) {
    m->continueMenu->SetActive(true);
    auto& probe = m->continueMenu->AddComponent<CountsShows>();
    ASSERT_EQ(probe.shows, 1);
    // The offer is already up, so its on-show actions must not run again; a screen that starts
    // something when shown would otherwise start it twice.
    m->DisplayContinue(true);
    EXPECT_EQ(probe.shows, 1);
    m->DisplayContinue(false);
    // The second hide finds the screen already hidden and must do no harm; the one real show after
    // it brings the count to 2.
    m->DisplayContinue(false);
    m->DisplayContinue(true);
    EXPECT_EQ(probe.shows, 2);
}

TEST_F(UIManagerTest, TextsAreDecimalNumbersAndCoinsOnlyDuringAMatch) {
    m->SetGameOverBestScore(42);
    // Only the game over best score carries the "BEST" prefix; the HUD's best score further down
    // is the bare number, without separators for thousands.
    EXPECT_EQ(m->gameOverBestScore->text, "BEST 42");
    m->SetGameOverCurrentScore(-3);
    EXPECT_EQ(m->gameOverCurrentScore->text, "-3");
    m->SetHUDCurrentScore(7);
    EXPECT_EQ(m->hudCurrentScore->text, "7");
    m->SetHUDBestScore(1234567);
    EXPECT_EQ(m->hudBestScore->text, "1234567");

    m->SetHUDCoins(50);
    // Outside a match the call leaves the text untouched, so the "-" from SetUp is still there;
    // the same call while playing writes it.
    EXPECT_EQ(m->hudCoins->text, "-");
    m->gameState = GS::playing;
    m->SetHUDCoins(50);
    EXPECT_EQ(m->hudCoins->text, "50");
}

TEST_F(UIManagerTest, ClassLevelRaisersReachEveryListener) {
    std::vector<int> coins;
    int colours = 0;
    const auto a = UIManager::UpdateHudCoins.Add([&](std::int32_t c) { coins.push_back(c); });
    const auto b = UIManager::ChangeBallColor.Add([&] { ++colours; });
    UIManager::UpdateHudCoins.Add(m, &UIManager::SetHUDCoins);
    // Needed for the manager's own listener: SetHUDCoins writes the text only while playing.
    m->gameState = GS::playing;
    UIManager::OnUpdateHudCoins(120);
    UIManager::OnChangeBallColor();
    EXPECT_EQ(coins, std::vector<int>{120});
    EXPECT_EQ(colours, 1);
    EXPECT_EQ(m->hudCoins->text, "120");
    // These events belong to the class and outlive the test, while both handlers refer to its
    // local variables. Left registered, they would write to variables that no longer exist at the
    // next raise.
    UIManager::UpdateHudCoins.Remove(a);
    UIManager::ChangeBallColor.Remove(b);
}

TEST_F(UIManagerTest, EveryButtonEntryRaisesItsOwnEvent) {
    Listen();
    struct Case {
        void (UIManager::*entry)();
        const char* event;
    };
    // Every event that Listen watches has a row here except ContinueAfterGameOver, which no entry
    // in this table raises.
    const Case cases[] = {
        {&UIManager::OnPlayButton, "Play"},
        {&UIManager::OnShopButton, "Shop"},
        {&UIManager::OnSettingButton, "Setting"},
        {&UIManager::OnSettingBackButton, "SettingBack"},
        {&UIManager::OnShopBackButton, "ShopBack"},
        {&UIManager::OnClickedcontinue, "Continue"},
        {&UIManager::OnBackClickedContinue, "ContinueBack"},
        {&UIManager::OnRateButton, "Rate"},
        {&UIManager::OnReplayButton, "Replay"},
        {&UIManager::OnMainMenuButton, "MainMenu"},
        {&UIManager::OnPauseButton, "Pause"},
        {&UIManager::OnResumeButton, "Resume"},
        {&UIManager::OnPauseMainMenuButton, "PauseMainMenu"},
        {&UIManager::OnPauseRestartButton, "PauseRestart"},
        {&UIManager::OnShowLeaderBoardButton, "LeaderBoard"},
        {&UIManager::OnShowAchievementButton, "Achievement"},
        {&UIManager::OnHelpButton, "Help"},
        {&UIManager::OnHelpBackButton, "HelpBack"},
    };
    UIManager& u = *m;  // see above: no `ptr->*member_function` under UBSan
    for (const Case& c : cases) {
        // Emptied before each entry, so comparing the whole list proves both that the right event
        // was raised once and that no other came with it.
        raised.clear();
        (u.*c.entry)();
        EXPECT_EQ(raised, std::vector<std::string>{c.event}) << c.event;
    }
}

TEST_F(UIManagerTest, EntriesThatChangeStateDoSoAroundTheirEvent) {
    // The state each handler sees is the one the entry set before raising.
    std::vector<std::string> seen;
    // Play works in three steps: the state becomes playing, the event is raised, and only then is
    // the title card hidden. A handler therefore sees "play:playing:title", with the card still
    // up.
    m->PlayButtonClicked.Add([&] {
        seen.push_back(std::string("play:") + (m->gameState == GS::playing ? "playing" : "start") +
                       (m->titlecard->activeSelf() ? ":title" : ":no-title"));
    });
    m->OnPlayButton();
    EXPECT_FALSE(m->titlecard->activeSelf());

    m->ResumeButtonclicked.Add(
        [&] { seen.push_back(m->lastScreen == m->hud ? "resume:hud" : "?"); });
    // Moved off the HUD by hand, so that finding the HUD inside the handler proves the entry set
    // it before raising.
    m->lastScreen = m->pause;
    m->OnResumeButton();

    m->ContinueClicked.Add([&] { seen.push_back(m->lastScreen == m->hud ? "continue:hud" : "?"); });
    m->lastScreen = m->continueMenu;
    m->OnClickedcontinue();

    m->PauseMainMenuButtonclicked.Add(
        [&] { seen.push_back(m->gameState == GS::start ? "menu:start" : "?"); });
    // Set to playing first, so that the start seen by the handler must come from the entry itself.
    m->gameState = GS::playing;
    m->OnPauseMainMenuButton();

    m->PauseRestartButtonclicked.Add(
        [&] { seen.push_back(m->gameState == GS::playing ? "restart:playing" : "?"); });
    // The main menu entry above left the state at start, so the playing seen here is this entry's
    // own doing. Putting another step between the two would weaken the check.
    m->OnPauseRestartButton();

    EXPECT_EQ(seen, (std::vector<std::string>{"play:playing:title", "resume:hud", "continue:hud",
                                              "menu:start", "restart:playing"}));
}

TEST_F(UIManagerTest, EntriesWithoutSubscribersChangeNothingExceptPlay) {
    // Play changes the state and hides the title card whether or not anyone listens.
    m->OnPlayButton();
    EXPECT_EQ(m->gameState, GS::playing);
    EXPECT_FALSE(m->titlecard->activeSelf());

    m->lastScreen = m->pause;
    // Without a listener this entry skips its state change together with the event, so the match
    // goes on. The restart and continue entries below are held to the same rule.
    m->OnPauseMainMenuButton();
    EXPECT_EQ(m->gameState, GS::playing);
    // Set back by hand because the main menu entry changed nothing; from start, a restart that
    // wrongly set playing would show.
    m->gameState = GS::start;
    m->OnPauseRestartButton();
    EXPECT_EQ(m->gameState, GS::start);
    m->lastScreen = m->continueMenu;
    m->OnClickedcontinue();
    EXPECT_EQ(m->lastScreen, m->continueMenu);
}

TEST_F(UIManagerTest, BackKeyActsOnTheScreenOnTop) {
    Listen();
    struct Case {
        engine::GameObject* UIManager::*screen;
        const char* event;  // null: nothing raised
        engine::GameObject* UIManager::*lastAfter;
    };
    const Case cases[] = {
        {&UIManager::gameOver, "MainMenu", &UIManager::gameOver},
        {&UIManager::guide, "HelpBack", &UIManager::guide},
        {&UIManager::shop, "ShopBack", &UIManager::shop},
        {&UIManager::settings, "SettingBack", &UIManager::settings},
        {&UIManager::pause, "Resume", &UIManager::hud},
        {&UIManager::hud, "Pause", &UIManager::hud},
        {&UIManager::continueMenu, "ContinueBack", &UIManager::continueMenu},
        {&UIManager::bottomHud, nullptr, &UIManager::bottomHud},
    };
    for (const Case& c : cases) {
        // Both states are tried because the back key must depend on lastScreen alone, for example
        // closing the shop in the same way in and out of a match.
        for (GS state : {GS::start, GS::playing}) {
            m->gameState = state;
            raised.clear();
            // Only lastScreen is set and the screen itself is not shown: the key looks at this
            // pointer, not at which objects are active.
            m->lastScreen = m->*c.screen;
            BackKey();
            const std::vector<std::string> want =
                c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{};
            EXPECT_EQ(raised, want) << (m->*c.screen)->name();
            // Pause is the one row where lastScreen moves, because resuming sets it to the HUD.
            // The handlers here only record, so the move is the manager's own.
            EXPECT_EQ(m->lastScreen, m->*c.lastAfter) << (m->*c.screen)->name();
            EXPECT_EQ(m->gameState, state) << "the back key never sets the state itself";
        }
    }
    // Eight screens in two states make 16 presses, and none of them may ask to quit.
    EXPECT_EQ(engine::platform::Recorded().quitRequests, 0);
}

TEST_F(UIManagerTest, BackKeyOnTheTitleCardQuitsAndRaisesNothing) {
    Listen();
    // Start-up left lastScreen on the title card, so no preparation is needed. The request must
    // reach both the platform and the world.
    BackKey();
    EXPECT_EQ(engine::platform::Recorded().quitRequests, 1);
    EXPECT_TRUE(world.quitRequested);
    EXPECT_TRUE(raised.empty());
}

TEST_F(UIManagerTest, BackKeyIsReadOnlyInTheFrameItWentDownAndNotWithoutAScreen) {
    Listen();
    m->lastScreen = m->hud;
    BackKey();
    // Two frames without a new press: a manager that read the key as held, and not as just gone
    // down, would raise Pause again.
    world.RunFrame(kFrame);
    world.RunFrame(kFrame);
    EXPECT_EQ(raised, std::vector<std::string>{"Pause"});
    // With no screen on top the key does nothing, and the list keeps its one entry.
    m->lastScreen = nullptr;
    BackKey();
    EXPECT_EQ(raised.size(), 1u);
}

TEST_F(UIManagerTest, BackKeyAlternatesPauseAndResumeDuringAMatch) {
    // Handlers like the controller's: pause shows the overlay, resume hides it directly.
    m->PauseButtonclicked.Add([&] { m->DisplayPause(true); });
    // Hides the overlay without touching lastScreen, so the return to the HUD must come from the
    // resume entry; if it did not, the following press would resume again instead of pausing.
    m->ResumeButtonclicked.Add([&] { m->pause->SetActive(false); });
    // Makes the HUD the screen on top, which is what turns the first back key into a pause.
    m->DisplayHUD(true);
    BackKey();
    EXPECT_TRUE(m->pause->activeSelf());
    EXPECT_EQ(m->lastScreen, m->pause);
    BackKey();
    EXPECT_FALSE(m->pause->activeSelf());
    EXPECT_EQ(m->lastScreen, m->hud);
    // Resumed by the on-screen button: the next back key pauses again.
    BackKey();
    // Resuming by button must move lastScreen just as resuming by key does, or the next press
    // would act on the hidden overlay.
    m->OnResumeButton();
    BackKey();
    EXPECT_TRUE(m->pause->activeSelf());
}

}  // namespace
