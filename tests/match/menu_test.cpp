// The menu commands through the screens' buttons: which screens each shows and hides, the
// time scale, the click, and what restarting or leaving a match leaves behind.
#include <functional>

#include "audio/audio_manager.h"
#include "audio/sound_manager.h"
#include "board/destroyer.h"
#include "engine/audio/audio_players.h"
#include "engine/prefs/preference_store.h"
#include "services/gpgs_ids.h"
#include "tests/match/match_fixture.h"
#include "vocabulary/utils.h"

namespace {

using Ferrowind::Glimra::SoundManager;
using Ferrowind::Glimra::Utils;
using matchtest::MatchTest;

using ScreenOf = engine::GameObject* UIManager::*;
using ButtonOf = engine::UIButton* UIManager::Buttons::*;

// One row of the menu table: ShowsAndHidesItsScreens runs reach, clicks button, then compares the
// screens, time scale and game state with the rest of the row. Screens and buttons are held as
// pointers to members, because the table is built before a scene exists; each test applies them to
// its own UIManager.
struct Command {
    const char* name;
    std::function<void(MatchTest&)> reach;  // brings the game to where the button is
    ButtonOf button;
    // A screen in neither list is not checked, so a row names just the screens that matter to it.
    // Settings, for example, lists titlecard as shown, because that screen opens over the title
    // card instead of replacing it.
    std::vector<ScreenOf> shown;
    std::vector<ScreenOf> hidden;
    ScreenOf last;  // lastScreen afterwards
    // Compared exactly with the world's time scale: 0 while paused, 1 otherwise.
    float timeScale;
    UIManager::GameState state;
};

// Adds the longer walks to a button that the table's reach functions call. They are public because
// lambdas outside the class use them.
class MenuCommand : public MatchTest, public ::testing::WithParamInterface<Command> {
  public:
    void PlayNow() { PlayUntilArmed(); }
    // Pause also closes the interstitial, so the pause screen's own buttons are free to click
    // afterwards. The time scale is still 0 at this point.
    void PauseNow() {
        PlayUntilArmed();
        Pause();
    }
    // In a new match a loss first brings the continue offer, so the offer has to be declined
    // before the game over screen comes. The 0.6 s outlasts the half-second delay before that
    // screen.
    void GameOverNow() {
        PlayUntilArmed();
        LoseWithBrick();
        Click(ui().buttons.continueNo);
        Seconds(0.6f);
    }
    // Opens the shop from the continue offer instead of the title card. ShopBackToOffer needs this
    // route, since the shop's back button must return to the screen it was opened from.
    void ShopFromOfferNow() {
        PlayUntilArmed();
        LoseWithBrick();
        Click(ui().buttons.continueStars);  // no coins: to the shop
    }
};

// The reach step for buttons on the title card, where the scene starts.
void Nothing(MatchTest&) {}

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const Command& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(MenuCommand, ShowsAndHidesItsScreens) {
    const Command& c = GetParam();
    c.reach(*this);
    auto* sfx =
        SoundManager::instance != nullptr ? SoundManager::instance->sfxMusicSource : nullptr;
    // Read after reach, whose own clicks also play sounds, so that only the command under test can
    // raise the count.
    const std::uint64_t clicks = sfx != nullptr ? sfx->oneShotCount() : 0;

    Click(ui().buttons.*(c.button));

    for (ScreenOf s : c.shown) EXPECT_TRUE(Shown(ui().*s)) << (ui().*s)->name();
    for (ScreenOf s : c.hidden) EXPECT_FALSE(Shown(ui().*s)) << (ui().*s)->name();
    EXPECT_EQ(ui().lastScreen, ui().*(c.last)) << ui().lastScreen->name();
    EXPECT_EQ(world.time().timeScale, c.timeScale);
    EXPECT_EQ(ui().gameState, c.state);
    if (sfx != nullptr) {
        // The count may rise by more than one, since a command can play other sounds too; the
        // checks below still require the button click to be the latest clip.
        EXPECT_GT(sfx->oneShotCount(), clicks);
        ASSERT_NE(sfx->lastClip(), nullptr);
        EXPECT_EQ(sfx->lastClip()->name(), "button");
    }
}

using UI = UIManager;
using B = UIManager::Buttons;
using GS = UIManager::GameState;

// The reach lambdas take a MatchTest because Command is declared before MenuCommand. The downcast
// is valid since the one caller, ShowsAndHidesItsScreens, passes itself, and it is a MenuCommand.
// The last argument turns each name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, MenuCommand,
    ::testing::Values(
        Command{"Play",
                Nothing,
                &B::play,
                {&UI::hud},
                {&UI::titlecard, &UI::gameOver},
                &UI::hud,
                1,
                GS::playing},
        Command{"Shop", Nothing, &B::shop, {&UI::shop}, {&UI::titlecard}, &UI::shop, 1, GS::start},
        Command{"Settings",
                Nothing,
                &B::settings,
                {&UI::settings, &UI::titlecard},
                {},
                &UI::settings,
                1,
                GS::start},
        Command{
            "Help", Nothing, &B::help, {&UI::guide, &UI::titlecard}, {}, &UI::guide, 1, GS::start},
        Command{"ShopBackToTitle",
                [](MatchTest& t) { t.Click(t.ui().buttons.shop); },
                &B::shopBack,
                {&UI::titlecard},
                {&UI::shop},
                &UI::titlecard,
                1,
                GS::start},
        Command{"SettingsBack",
                [](MatchTest& t) { t.Click(t.ui().buttons.settings); },
                &B::settingsBack,
                {&UI::titlecard},
                {&UI::settings},
                &UI::titlecard,
                1,
                GS::start},
        Command{"HelpBack",
                [](MatchTest& t) { t.Click(t.ui().buttons.help); },
                &B::helpBack,
                {&UI::titlecard},
                {&UI::guide},
                &UI::titlecard,
                1,
                GS::start},
        Command{"ShopBackToOffer",
                [](MatchTest& t) { static_cast<MenuCommand&>(t).ShopFromOfferNow(); },
                &B::shopBack,
                {&UI::continueMenu},
                {&UI::shop, &UI::titlecard},
                &UI::continueMenu,
                1,
                GS::playing},
        Command{"Pause",
                [](MatchTest& t) { static_cast<MenuCommand&>(t).PlayNow(); },
                &B::pause,
                {&UI::pause, &UI::hud},
                {},
                &UI::pause,
                0,
                GS::playing},
        Command{"Resume",
                [](MatchTest& t) { static_cast<MenuCommand&>(t).PauseNow(); },
                &B::resume,
                {&UI::hud},
                {&UI::pause},
                &UI::hud,
                1,
                GS::playing},
        Command{"PauseMainMenu",
                [](MatchTest& t) { static_cast<MenuCommand&>(t).PauseNow(); },
                &B::pauseMainMenu,
                {&UI::titlecard},
                {&UI::pause, &UI::hud},
                &UI::titlecard,
                1,
                GS::start},
        Command{"PauseRestart",
                [](MatchTest& t) { static_cast<MenuCommand&>(t).PauseNow(); },
                &B::pauseRestart,
                {&UI::hud},
                {&UI::pause, &UI::titlecard},
                &UI::hud,
                1,
                GS::playing},
        Command{"Replay",
                [](MatchTest& t) { static_cast<MenuCommand&>(t).GameOverNow(); },
                &B::replay,
                {&UI::hud},
                {&UI::gameOver},
                &UI::hud,
                1,
                GS::playing},
        Command{"MainMenu",
                [](MatchTest& t) { static_cast<MenuCommand&>(t).GameOverNow(); },
                &B::mainMenu,
                {&UI::titlecard},
                {&UI::gameOver, &UI::hud},
                &UI::titlecard,
                1,
                GS::start},
        Command{"Rate", Nothing, &B::rate, {&UI::titlecard}, {}, &UI::titlecard, 1, GS::start},
        Command{"Leaderboard",
                Nothing,
                &B::leaderboard,
                {&UI::titlecard},
                {},
                &UI::titlecard,
                1,
                GS::start},
        Command{"Achievements",
                Nothing,
                &B::achievements,
                {&UI::titlecard},
                {},
                &UI::titlecard,
                1,
                GS::start}),
    [](const ::testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

TEST_F(MatchTest, WithSoundOffCommandsStillRunWithoutTheClick) {
    Click(ui().buttons.settings);
    Click(ui().buttons.sound);  // sound effects off
    ASSERT_FALSE(Ferrowind::Glimra::AudioManager::SoundOn());
    auto* sfx = SoundManager::instance->sfxMusicSource;
    // Taken once the switch is off, so a sound from the two clicks above doesn't matter. The count
    // must then stay the same through the back, play and pause clicks.
    const std::uint64_t clicks = sfx->oneShotCount();
    Click(ui().buttons.settingsBack);
    EXPECT_FALSE(Shown(ui().settings));
    PlayUntilArmed();
    EXPECT_TRUE(Shown(ui().hud));
    // Clicked directly and not through Pause, which would also close the interstitial; time must
    // already stand still while the card is up.
    Click(ui().buttons.pause);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_EQ(sfx->oneShotCount(), clicks);
}

TEST_F(MatchTest, RateOpensTheStorePage) {
    Click(ui().buttons.rate);
    const auto& urls = engine::platform::Recorded().openedURLs;
    // Stops the test on a wrong count, which also protects the index below.
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "market://details?id=com.Ferrowind.Plinkstone");
}

TEST_F(MatchTest, PauseShowsTheInterstitial) {
    PlayUntilArmed();
    // The service is reached through a shared instance, so the test compares with the count before
    // the click and not with a fixed number.
    const int shows = services::AdService::Instance().showCount();
    Click(ui().buttons.pause);
    EXPECT_EQ(services::AdService::Instance().showCount(), shows + 1);
    EXPECT_TRUE(services::AdService::Instance().IsShowing());
    CloseAd();
    EXPECT_EQ(world.time().timeScale, 0.0f);  // closing the card does not resume
    EXPECT_TRUE(Shown(ui().pause));
}

TEST_F(MatchTest, RestartDuringAVolleyStartsClean) {
    engine::Prefs().SetInt(Utils::PLAYER_PREFS_COIN, 7);
    PlayUntilArmed();
    AddRows(3);
    // These three values differ from what a new match starts with (1, 0 and 0), so the checks
    // after the restart fail if any of them is carried over.
    gm().nTurn = 9;
    gm().continueCount = 2;
    gm().ballToAddCount = 3;
    const engine::Vec2 at = player().transform().position().xy();
    Swipe(at + engine::Vec2{0.0f, 0.5f}, at + engine::Vec2{0.2f, 2.0f});
    Seconds(0.3f);  // balls in flight
    // A Ref turns false once its object is destroyed, which a raw pointer could not show. The list
    // comes from the container, so it also holds objects that have already left cells.
    const std::vector<engine::Ref<engine::GameObject>> old = EveryBoardObject();
    ASSERT_FALSE(old.empty());

    Pause();
    // Read after the pause, because balls in flight could still collect coins until then. The
    // restart must leave exactly this balance.
    const int coins = Utils::GetCoins();  // what the volley collected stays credited
    EXPECT_GE(coins, 7);
    Click(ui().buttons.pauseRestart);
    for (const auto& r : old) EXPECT_FALSE(r);
    EXPECT_EQ(gm().nTurn, 1);
    EXPECT_EQ(gm().continueCount, 0);
    EXPECT_EQ(gm().ballToAddCount, 0);
    EXPECT_EQ(player().balls.size(), 1u);
    EXPECT_EQ(Utils::GetCoins(), coins);
    for (auto* o : Board()) EXPECT_EQ(gm().GridRow(*o), 0);  // only the new row, not slid yet
    ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
    // Exactly one handler: a second one left by the old match would make one swipe count twice.
    EXPECT_EQ(Ferrowind::Glimra::InputManager::OnSwipeEnded.Count(), 1u);
    EXPECT_FALSE(player().isFired);

    // The new match plays on normally.
    const engine::Vec2 at2 = player().transform().position().xy();
    // Playing a whole volley shows that the restart left the launcher and the turn count working:
    // the swipe disarms the launcher, and the turn goes from 1 to 2 when the volley ends.
    Swipe(at2 + engine::Vec2{0.0f, 0.5f}, at2 + engine::Vec2{-0.2f, 2.0f});
    EXPECT_FALSE(Armed());
    EXPECT_TRUE(RunUntil([&] { return gm().nTurn == 2; }, 30.0f));
}

// A ball through a line destroyer takes it out of the board list, but it stays on the board
// until its turn ends; a match torn down in that turn must take it down with the rest.
TEST_F(MatchTest, AUsedLineDestroyerGoesWithItsMatch) {
    using Ferrowind::Glimra::Destroyer;
    enum class Way { Restart, MainMenu, GameOver };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"restart", Way::Restart}, {"main menu", Way::MainMenu}, {"game over", Way::GameOver}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After the restart case a match is already running; the main menu and game over cases end
        // on the title card, so the next one has to start a match.
        if (!Shown(ui().hud)) Play();
        ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
        // A column destroyer straight above the launcher, placed as a new row places one.
        const engine::Vec2 at = player().transform().position().xy();
        engine::GameObject& o = world.Instantiate(gm().columnDestoyerTemplate, gm().gridContainer);
        o.transform().SetPosition({at.x, at.y + 2.0f * gm().stepX, 0.0f});
        o.transform().SetLocalScale(o.transform().localScale() * gm().stepX);
        // The destroyer goes into both the manager's destroyer list and cells. The wait below
        // depends on the second, as it watches for the entry to leave cells.
        gm().AddDestroyer(o.GetComponent<Destroyer>());
        gm().cells.emplace_back(o);
        const engine::Ref<engine::GameObject> used(o);

        const int turn = gm().nTurn;
        // Straight up, at the same x as the destroyer two cells above, so the ball must meet it.
        Swipe(at + engine::Vec2{0.0f, 0.5f}, at + engine::Vec2{0.0f, 2.0f});
        const auto listed = [&] {
            for (const auto& r : gm().cells) {
                if (r == used) return true;
            }
            return false;
        };
        ASSERT_TRUE(RunUntil([&] { return !listed(); }, 2.0f));
        // The state under test: no longer listed, yet still existing. Teardown that only walks
        // cells would miss it.
        ASSERT_TRUE(used);
        const std::vector<engine::Ref<engine::GameObject>> before = EveryBoardObject();
        if (c.way == Way::GameOver) {
            // With three continues used, LoseWithBrick leads to the game over screen without an
            // offer. The 0.55 s wait is just longer than its half-second delay.
            gm().continueCount = 3;  // no offer left: this loss ends the match
            LoseWithBrick();
            Seconds(0.55f);
            ASSERT_TRUE(Shown(ui().gameOver));
        } else {
            Pause();
            Click(c.way == Way::Restart ? ui().buttons.pauseRestart : ui().buttons.pauseMainMenu);
        }
        // An ended turn removes used destroyers by itself, so the checks below would pass without
        // the teardown having done anything. An unchanged turn number rules that out.
        ASSERT_EQ(gm().nTurn, turn) << "the volley ended first: its turn end took the destroyer";
        Frames(1);
        EXPECT_FALSE(used);
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_FALSE(before[i]) << i;
        // Brings the game over case back to the title card, so it gets the same 3 s wait as the
        // main menu case and the loop can start a new match.
        if (Shown(ui().gameOver)) Click(ui().buttons.mainMenu);
        if (Shown(ui().titlecard)) Seconds(3.0f);  // the old destroyer would still pulse here
        EXPECT_FALSE(used);
    }
}

TEST_F(MatchTest, LeavingAMatchSavesNothing) {
    engine::Prefs().SetInt(Utils::PLAYER_PREFS_BEST_SCORE, 5);
    PlayUntilArmed();
    // Turn 30 is far above the stored best of 5, so saving the score on leaving would show up both
    // in the preference and on the leaderboard.
    gm().nTurn = 30;
    Pause();
    Click(ui().buttons.pauseMainMenu);
    EXPECT_EQ(Utils::GetBestScore(), 5);
    EXPECT_TRUE(gm().cells.empty());
    EXPECT_FALSE(player().gameObject().activeSelf());
    EXPECT_TRUE(
        services::LocalGameServices::Instance().TopScores(GPGSIds::leaderboard_best_score).empty());
}

// A turn change still waiting when the match is torn down must not arm the launcher of the
// next match early, or twice.
TEST_F(MatchTest, StaleTurnChangeStandsDown) {
    Play();
    // Leaves the first turn's wait about 0.3 s short of its half second. The pause freezes that
    // remainder until the restart sets time running again.
    Seconds(0.2f);
    Pause();
    Click(ui().buttons.pauseRestart);
    Seconds(0.4f);  // the old wait would have ended 0.3 s after the restart
    // At 0.4 s the old wait would be over while the new match's own half second is not, so an
    // armed launcher here could only come from the old one. The next 0.2 s take the new wait past
    // its end.
    EXPECT_FALSE(Armed());
    Seconds(0.2f);
    EXPECT_TRUE(Armed());
    EXPECT_EQ(Ferrowind::Glimra::InputManager::OnSwipeEnded.Count(), 1u);
    EXPECT_EQ(player().balls.size(), 1u);

    // Leaving to the title card during the wait: the launcher stays put away.
    Seconds(0.1f);
    gm().ballToAddCount = 0;
    const engine::Vec2 at = player().transform().position().xy();
    Swipe(at + engine::Vec2{0.0f, 0.5f}, at + engine::Vec2{0.3f, 2.0f});
    ASSERT_TRUE(RunUntil([&] { return gm().nTurn == 2; }, 30.0f));
    // Turn 2 has begun and its wait is only 0.1 s old, so the player leaves in the middle of it.
    // The full second afterwards is more than enough for a leftover wait to run out.
    Seconds(0.1f);
    Pause();
    Click(ui().buttons.pauseMainMenu);
    Seconds(1.0f);
    EXPECT_FALSE(Armed());
    EXPECT_FALSE(player().gameObject().activeSelf());
    EXPECT_TRUE(Shown(ui().titlecard));
}

// The game over still half a second away when the player leaves must not appear over the
// title card or end the next match.
TEST_F(MatchTest, StaleGameOverStandsDown) {
    struct Case {
        const char* name;
        ButtonOf leave;
        ScreenOf expect;
    };
    // The main menu case comes first and ends by starting a new match, so the restart case begins
    // with the launcher armed.
    for (Case c : {Case{"main menu", &B::pauseMainMenu, &UI::titlecard},
                   Case{"restart", &B::pauseRestart, &UI::hud}}) {
        SCOPED_TRACE(c.name);
        if (!Shown(ui().hud)) PlayUntilArmed();
        // LoseWithBrick needs a brick on the board; another row adds to what it can pick from.
        AddRows(1);
        gm().continueCount = 3;  // the offers are used up: this loss ends the match
        LoseWithBrick();
        EXPECT_FALSE(Shown(ui().continueMenu));
        // 0.2 s into the half-second delay, so about 0.3 s remain when the player pauses. The 1 s
        // after leaving would let a leftover game over appear.
        Seconds(0.2f);
        Pause();
        Click(ui().buttons.*(c.leave));
        Seconds(1.0f);
        EXPECT_FALSE(Shown(ui().gameOver));
        EXPECT_TRUE(Shown(ui().*(c.expect)));
        // The key must not exist at all: a loss that never reached its game over records no best
        // score.
        EXPECT_FALSE(engine::Prefs().HasKey(Utils::PLAYER_PREFS_BEST_SCORE));
        // After a restart the new match must still be alive, with its launcher active and a row on
        // the board; a late game over could have ended it.
        if (c.expect == &UI::hud) {
            EXPECT_TRUE(player().gameObject().activeSelf());
            EXPECT_FALSE(Board().empty());
        } else {
            // Starts the match that the next case expects to find running.
            Click(ui().buttons.play);
            ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
        }
    }
}

TEST_F(MatchTest, FourthLossPlaysGameOverSound) {
    PlayUntilArmed();
    // Stands for three continues already used, which makes the next loss the fourth and final one.
    gm().continueCount = 3;
    LoseWithBrick();
    auto* sfx =
        SoundManager::instance != nullptr ? SoundManager::instance->sfxMusicSource : nullptr;
    ASSERT_NE(sfx, nullptr);
    ASSERT_NE(sfx->lastClip(), nullptr);
    // Checked with no wait after the loss, so the sound must start at once and not with the
    // delayed game over screen.
    EXPECT_EQ(sfx->lastClip()->name(), "Game_Over");
}

}  // namespace
