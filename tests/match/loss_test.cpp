// Losing: the continue offers (at most three a match), continuing with coins, declining,
// the countdown running out, game over with the best score, and the pieces that slide onto
// the launcher without losing.
#include "board/add_ball.h"
#include "board/add_coin.h"
#include "engine/prefs/preference_store.h"
#include "screens/continue.h"
#include "services/gpgs_ids.h"
#include "services/local_game_services.h"
#include "tests/match/match_fixture.h"
#include "vocabulary/saved_keys.h"
#include "vocabulary/utils.h"

namespace {

using Ferrowind::Glimra::Utils;
using matchtest::MatchTest;

TEST_F(MatchTest, BrickOnTheLauncherOffersAContinueOnce) {
    PlayUntilArmed();
    LoseWithBrick();
    EXPECT_TRUE(gm().isLost);
    EXPECT_FALSE(gm().canCollide);
    EXPECT_EQ(gm().continueCount, 1);
    EXPECT_TRUE(Shown(ui().continueMenu));
    EXPECT_EQ(ui().lastScreen, ui().continueMenu);
    EXPECT_EQ(world.time().timeScale, 1.0f);  // the offer does not stop the game

    // A second brick of the same slide starts no second loss.
    LoseWithBrick();
    EXPECT_EQ(gm().continueCount, 1);
    EXPECT_EQ(gm().continuesOffered, 1);
}

TEST_F(MatchTest, RowReachingTheLauncherLosesOnce) {
    PlayUntilArmed();
    // Rows slide down without a shot until one reaches the launcher's trigger.
    int rows = 0;
    while (!gm().isLost && rows < 12) {
        AddRows(1);
        ++rows;
    }
    ASSERT_TRUE(gm().isLost);
    EXPECT_GE(rows, 6);
    EXPECT_TRUE(Shown(ui().continueMenu));
    EXPECT_EQ(gm().continueCount, 1);
    Seconds(1.0f);  // the other bricks of that row are on the trigger too
    EXPECT_EQ(gm().continuesOffered, 1);
}

TEST_F(MatchTest, PickUpOnTheLauncherJustGoes) {
    PlayUntilArmed();
    AddRows(6);
    engine::GameObject* pickUp = nullptr;
    for (auto* o : Board()) {
        if (!o->CompareTag("Hitable")) pickUp = o;
    }
    ASSERT_NE(pickUp, nullptr) << "seed gives no pick-up in six rows";
    const int coins = Utils::GetCoins();
    const std::size_t n = gm().cells.size();
    engine::Ref<engine::GameObject> ref(pickUp);
    player().Lose.Raise(ColliderOf(pickUp));
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(gm().cells.size(), n - 1);
    EXPECT_EQ(Utils::GetCoins(), coins);
    EXPECT_EQ(gm().ballToAddCount, 0);
    EXPECT_TRUE(gm().canCollide);
    EXPECT_FALSE(gm().isLost);
    EXPECT_FALSE(Shown(ui().continueMenu));
}

TEST_F(MatchTest, ContinueClearsTheThreeLowestOccupiedRows) {
    PlayUntilArmed();
    AddRows(5);  // six rows: -1 (newest) down to -6 (oldest)
    const int lowest = gm().GridRow(*Board().front());
    ASSERT_EQ(lowest, -6);
    std::vector<engine::Ref<engine::GameObject>> kept, cleared;
    for (auto* o : Board()) {
        const int row = gm().GridRow(*o);
        (row <= lowest + 2 ? cleared : kept).emplace_back(o);
    }
    ASSERT_FALSE(cleared.empty());
    ASSERT_FALSE(kept.empty());
    const int turn = gm().nTurn;
    const std::size_t balls = player().balls.size();
    const int difficulty = gm().currentMaxCellCount;
    LoseWithBrick();

    ui().OnClickedcontinue();  // what a watched video does
    Frames(1);
    EXPECT_FALSE(Shown(ui().continueMenu));
    EXPECT_EQ(ui().lastScreen, ui().hud);
    EXPECT_TRUE(gm().canCollide);
    EXPECT_FALSE(gm().isLost);
    for (const auto& r : cleared) EXPECT_FALSE(r);
    for (const auto& r : kept) EXPECT_TRUE(r);
    EXPECT_EQ(gm().cells.size(), kept.size());
    EXPECT_TRUE(gm().TwoLineCellsList.empty());
    EXPECT_EQ(gm().nTurn, turn);
    EXPECT_EQ(player().balls.size(), balls);
    EXPECT_EQ(gm().currentMaxCellCount, difficulty);
}

TEST_F(MatchTest, PayingWithStarsNeedsAHundred) {
    struct Case {
        int coins;
        bool continues;
        int after;
    };
    for (Case c : {Case{99, false, 99}, Case{100, true, 0}, Case{250, true, 150}}) {
        SCOPED_TRACE(c.coins);
        engine::Prefs().SetInt(Utils::PLAYER_PREFS_COIN, c.coins);
        if (!Shown(ui().hud)) PlayUntilArmed();
        AddRows(3);
        LoseWithBrick();
        ASSERT_TRUE(Shown(ui().continueMenu));
        Click(ui().buttons.continueStars);
        EXPECT_EQ(Utils::GetCoins(), c.after);
        if (c.continues) {
            EXPECT_FALSE(gm().isLost);
            EXPECT_FALSE(Shown(ui().continueMenu));
            EXPECT_EQ(ui().hudCoins->text, std::to_string(c.after));
        } else {
            // To the shop; the loss stands, and leaving the shop brings the offer back.
            EXPECT_TRUE(gm().isLost);
            EXPECT_TRUE(Shown(ui().shop));
            EXPECT_FALSE(Shown(ui().continueMenu));
            Click(ui().buttons.shopBack);
            EXPECT_FALSE(Shown(ui().shop));
            EXPECT_TRUE(Shown(ui().continueMenu));
            ui().OnClickedcontinue();
            Frames(1);
        }
    }
}

TEST_F(MatchTest, DecliningEndsTheMatchHalfASecondLater) {
    PlayUntilArmed();
    AddRows(2);
    gm().nTurn = 12;  // as if twelve turns were played
    LoseWithBrick();
    Click(ui().buttons.continueNo);  // the first offer, two more were left
    EXPECT_EQ(gm().continueCount, 4);
    Seconds(0.4f);
    EXPECT_FALSE(Shown(ui().gameOver));
    Seconds(0.2f);
    EXPECT_TRUE(Shown(ui().gameOver));
    EXPECT_FALSE(Shown(ui().continueMenu));
    EXPECT_FALSE(Shown(ui().hud));
    EXPECT_EQ(ui().lastScreen, ui().gameOver);
    EXPECT_EQ(ui().gameState, UIManager::GameState::start);
    EXPECT_TRUE(gm().cells.empty());
    EXPECT_TRUE(player().balls.empty());
    EXPECT_FALSE(player().gameObject().activeSelf());
    EXPECT_EQ(Utils::GetBestScore(), 12);
    EXPECT_EQ(ui().gameOverBestScore->text, "BEST 12");
    EXPECT_EQ(ui().gameOverCurrentScore->text, "12");
}

TEST_F(MatchTest, TimeRunningOutDeclinesTheOffer) {
    PlayUntilArmed();
    LoseWithBrick();
    Seconds(9.5f);
    EXPECT_TRUE(Shown(ui().continueMenu));
    EXPECT_FALSE(Shown(ui().gameOver));
    Seconds(1.2f);  // the count reaches 0 at 10 s, the game-over screen follows 0.5 s later
    EXPECT_TRUE(Shown(ui().gameOver));
    EXPECT_FALSE(Shown(ui().continueMenu));
    EXPECT_EQ(gm().continueCount, 4);
    Seconds(2.0f);  // nothing more happens: one game over
    EXPECT_TRUE(Shown(ui().gameOver));
    EXPECT_EQ(ui().lastScreen, ui().gameOver);
}

TEST_F(MatchTest, ThreeOffersThenTheFourthLossEndsTheMatch) {
    PlayUntilArmed();
    for (int offer = 1; offer <= 3; ++offer) {
        SCOPED_TRACE(offer);
        AddRows(3);
        LoseWithBrick();
        EXPECT_EQ(gm().continueCount, offer);
        ASSERT_TRUE(Shown(ui().continueMenu));
        ui().OnClickedcontinue();
        Frames(1);
        EXPECT_FALSE(gm().isLost);
    }
    AddRows(1);
    LoseWithBrick();
    EXPECT_FALSE(Shown(ui().continueMenu));
    EXPECT_EQ(gm().continuesOffered, 3);
    EXPECT_EQ(gm().ballToAddCount, 0);
    Seconds(0.4f);
    EXPECT_FALSE(Shown(ui().gameOver));
    Seconds(0.2f);
    EXPECT_TRUE(Shown(ui().gameOver));

    // A new match offers again.
    Click(ui().buttons.replay);
    EXPECT_EQ(gm().continueCount, 0);
    ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
    LoseWithBrick();
    EXPECT_TRUE(Shown(ui().continueMenu));
}

TEST_F(MatchTest, GameOverAtTurnOneOnAFreshDeviceLeavesTheBestUnwritten) {
    PlayUntilArmed();
    LoseWithBrick();
    Click(ui().buttons.continueNo);
    Seconds(0.6f);
    ASSERT_TRUE(Shown(ui().gameOver));
    EXPECT_FALSE(engine::Prefs().HasKey(Utils::PLAYER_PREFS_BEST_SCORE));
    EXPECT_EQ(ui().gameOverBestScore->text, "BEST 1");
    EXPECT_EQ(ui().gameOverCurrentScore->text, "1");
}

TEST_F(MatchTest, LowerScoreKeepsTheBest) {
    engine::Prefs().SetInt(Utils::PLAYER_PREFS_BEST_SCORE, 40);
    PlayUntilArmed();
    gm().nTurn = 9;
    LoseWithBrick();
    Click(ui().buttons.continueNo);
    Seconds(0.6f);
    EXPECT_EQ(Utils::GetBestScore(), 40);
    EXPECT_EQ(ui().gameOverBestScore->text, "BEST 40");
    EXPECT_EQ(ui().gameOverCurrentScore->text, "9");
}

TEST_F(MatchTest, DecliningTwiceEndsTheMatchOnce) {
    PlayUntilArmed();
    gm().nTurn = 17;
    LoseWithBrick();
    BackKey();  // the back key on the offer declines
    EXPECT_EQ(gm().continueCount, 4);
    Seconds(0.3f);
    BackKey();                     // pressed again before the game-over screen is up
    ui().OnBackClickedContinue();  // and the countdown's time-up arriving late
    Seconds(1.0f);
    EXPECT_TRUE(Shown(ui().gameOver));
    int reported = 0;
    for (const auto& e :
         services::LocalGameServices::Instance().TopScores(GPGSIds::leaderboard_best_score, 100)) {
        reported += e.score == 17 ? 1 : 0;
    }
    EXPECT_EQ(reported, 1);
}

// Once the offer is declined, or its time is up, the match is over: the offer stays on screen
// for the half second before the game-over screen, but nothing on it acts any more, and
// nothing of it reaches the next match.
class DeclinedOfferTest : public MatchTest {
  protected:
    /// A rewarded video watched to the end, then closed.
    void WatchVideoToTheEnd() {
        services::AdCard* card = Card();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->IsPresenting());
        Seconds(card->rewardedSeconds + 0.1f);
        Click(card->closeButton);
    }
};

TEST_F(DeclinedOfferTest, NothingOnTheOfferActsAfterADecline) {
    enum class Late { PayStars, WatchVideo };
    struct Case {
        const char* name;
        int coins;
        bool timeUp;  // declined by the countdown rather than "No thanks"
        Late late;
    };
    for (const Case c : {Case{"pay after no thanks", 150, false, Late::PayStars},
                         Case{"pay as the time runs out", 150, true, Late::PayStars},
                         Case{"too poor: the shop", 40, false, Late::PayStars},
                         Case{"video after no thanks", 150, false, Late::WatchVideo}}) {
        SCOPED_TRACE(c.name);
        engine::Prefs().SetInt(Utils::PLAYER_PREFS_COIN, c.coins);
        if (!Shown(ui().hud)) PlayUntilArmed();
        LoseWithBrick();
        ASSERT_TRUE(Shown(ui().continueMenu));
        if (c.timeUp) {
            ASSERT_TRUE(RunUntil([&] { return gm().continueCount == 4; }, 11.0f));
        } else {
            Click(ui().buttons.continueNo);
        }
        ASSERT_TRUE(Shown(ui().continueMenu));  // until the game-over screen comes
        if (c.late == Late::PayStars) {
            Click(ui().buttons.continueStars);
        } else {
            Click(ui().buttons.continueVideo);
            WatchVideoToTheEnd();
        }
        EXPECT_EQ(Utils::GetCoins(), c.coins);
        EXPECT_FALSE(Shown(ui().shop));
        EXPECT_TRUE(gm().isLost);
        Seconds(0.6f);
        EXPECT_TRUE(Shown(ui().gameOver));
        EXPECT_FALSE(Shown(ui().continueMenu));
        EXPECT_EQ(ui().lastScreen, ui().gameOver);

        // The next match starts on the HUD alone, and the back key there pauses it.
        Click(ui().buttons.replay);
        ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
        EXPECT_FALSE(Shown(ui().shop));
        EXPECT_FALSE(Shown(ui().continueMenu));
        EXPECT_EQ(ui().lastScreen, ui().hud);
        EXPECT_FALSE(gm().isLost);
    }
}

// The offer's video freezes the game while it plays; skipped, it must leave the count going.
TEST_F(DeclinedOfferTest, ASkippedVideoLetsTheCountdownGoOn) {
    PlayUntilArmed();
    LoseWithBrick();
    Continue* countdown = ui().continueMenu->GetComponent<Continue>();
    ASSERT_NE(countdown, nullptr);
    Seconds(3.05f);
    ASSERT_EQ(countdown->timer->text, "7");
    Click(ui().buttons.continueVideo);
    Seconds(1.0f);
    EXPECT_EQ(countdown->timer->text, "7");  // the game stands still under the video
    CloseAd();                               // closed early: skipped, no continue
    EXPECT_TRUE(gm().isLost);
    Seconds(3.0f);
    EXPECT_EQ(countdown->timer->text, "4");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui().gameOver); }, 6.0f));
    EXPECT_EQ(gm().continueCount, 4);
}

TEST_F(MatchTest, GameOverCounterWraps) {
    gm().numberOfPlayToShowInterstitial = 3;
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        gm().ShowAds();
        seen.push_back(engine::Prefs().GetInt(Ferrowind::Glimra::SavedKeys::GAMEOVER_COUNT, -1));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2, 0}));
}

}  // namespace
