// Ball and coin pick-ups: collection by the first ball only, the floor, the pulse.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "screens/ui_manager.h"
#include "tests/board/board_fixture.h"
#include "tests/support/faulty_vfs.h"
#include "tests/support/services_scene_fixture.h"
#include "vocabulary/utils.h"

namespace boardtest {
namespace {

using Ferrowind::Glimra::Utils;

// Bare balls fly through pick-ups on the board, and the tests read what collection leaves behind:
// the piece's event, the controller's number of balls to add or the saved coins, and the board
// list. Pieces from PlacePiece carry the controller's handlers, while one instantiated directly
// has none and shows what the piece does by itself. The commit test swaps in a preference store on
// disk for its own run and puts the fixture's store back at the end.
class PickupTest : public BoardTest {
  protected:
    /// Two balls entering the piece at (column, row) from both sides in the same step.
    void TwoBallsAtOnce(int column, int row) {
        const Vec2 c = WorldCell(column, row);
        // Equal distances and speeds from opposite sides bring both balls to the piece in the same
        // physics step.
        ShootBall({c.x, c.y - 0.6f}, {0.0f, 15.0f});
        ShootBall({c.x, c.y + 0.6f}, {0.0f, -15.0f});
    }
};

struct Kind {
    const char* name;
    bool coin;
};

// Runs the same test for both kinds of pick-up, so the rule that one ball collects can't drift
// apart between them.
class FirstCollector : public PickupTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(FirstCollector, OnlyTheFirstBallCollects) {
    const bool coin = GetParam().coin;
    GameObject& piece = PlacePiece(coin ? gm().addCoinTemplate : gm().addBallTemplate, 3, -4);
    engine::Ref<GameObject> ref(piece);
    int raised = 0;
    if (coin) {
        piece.GetComponent<AddCoin>()->OnCollision.Add([&](AddCoin* p) {
            ++raised;
            EXPECT_EQ(&p->gameObject(), &piece);
        });
    } else {
        piece.GetComponent<AddBall>()->OnCollision.Add([&](AddBall* p) {
            ++raised;
            EXPECT_EQ(&p->gameObject(), &piece);
        });
    }
    // Coins are checked as a difference, so the test does not depend on what the store held
    // before.
    const int coinsBefore = Utils::GetCoins();
    TwoBallsAtOnce(3, -4);
    ASSERT_TRUE(RunUntil([&] { return !ref; }, 1.0f));
    EXPECT_EQ(raised, 1);
    // The piece is already destroyed here; InCells only compares its address with those in the
    // list.
    EXPECT_FALSE(InCells(piece));
    if (coin) {
        EXPECT_EQ(Utils::GetCoins(), coinsBefore + 1);
        // Each kind pays into its own account: a coin adds no ball, and a ball pick-up adds no
        // coin.
        EXPECT_EQ(gm().ballToAddCount, 0);
    } else {
        EXPECT_EQ(gm().ballToAddCount, 1);
        EXPECT_EQ(Utils::GetCoins(), coinsBefore);
    }
    // Balls arriving later find nothing there.
    const Vec2 c = WorldCell(3, -4);
    ShootBall({c.x - 0.6f, c.y}, {15.0f, 0.0f});
    // At 15 units a second the ball covers 3 units in this time, well past the spot 0.6 away.
    Seconds(0.2f);
    EXPECT_EQ(raised, 1);
}

INSTANTIATE_TEST_SUITE_P(Pickups, FirstCollector,
                         ::testing::Values(Kind{"Ball", false}, Kind{"Coin", true}),
                         [](const ::testing::TestParamInfo<Kind>& i) {
                             // This becomes the end of the test's name, so it must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(i.param.name);
                         });

TEST_F(PickupTest, CollectedWithoutHandlersIsStillRemoved) {
    // Made without PlacePiece, so the controller neither listens to it nor lists it; scale and
    // position have to be set by hand for the ball to meet it.
    GameObject& o = world.Instantiate(gm().addCoinTemplate, gm().gridContainer);
    o.transform().SetLocalScale(o.transform().localScale() * gm().stepX);
    o.transform().SetLocalPosition(LocalCell(2, -3));
    engine::Ref<GameObject> ref(o);
    const Vec2 c = WorldCell(2, -3);
    ShootBall({c.x, c.y - 0.6f}, {0.0f, 15.0f});
    EXPECT_TRUE(RunUntil([&] { return !ref; }, 1.0f));
}

TEST_F(PickupTest, BallPickupAtTheFloorSwitchesOffCoinDoesNot) {
    GameObject& ball = PlacePiece(gm().addBallTemplate, 1, -2);
    GameObject& coin = PlacePiece(gm().addCoinTemplate, 5, -2);
    int raised = 0;
    ball.GetComponent<AddBall>()->OnCollision.Add([&](AddBall*) { ++raised; });
    Frames(1);
    const float floorY = gm().bottomWall->transform().position().y;
    // Both pieces keep their column and drop to the bottom wall's height, with no ball near them.
    for (GameObject* o : {&ball, &coin}) {
        const Vec3 p = o->transform().position();
        o->transform().SetPosition({p.x, floorY, 0.0f});
    }
    Frames(2);
    EXPECT_FALSE(ball.activeSelf());
    // Being switched off at the floor is not a collection, so no event is raised and no ball is
    // added.
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(engine::Ref<GameObject>(ball));  // switched off, not destroyed
    EXPECT_EQ(gm().ballToAddCount, 0);
    EXPECT_TRUE(coin.activeSelf());
}

TEST_F(PickupTest, BorderPulsesWithinTenPercent) {
    GameObject& o = PlacePiece(gm().addBallTemplate, 2, -2);
    AddBall& p = *o.GetComponent<AddBall>();
    Frames(1);  // Start: the phase and the start scale
    ASSERT_NE(p.border, nullptr);
    // The pulse clock starts somewhere between 0 and pi, so the loop below can't count on where in
    // its swing the border begins.
    EXPECT_GE(p.count, 0.0f);
    EXPECT_LE(p.count, 3.1415927f);
    const Vec3 start = p.startScale;
    float lo = 10.0f, hi = 0.0f;
    // The border passes its start scale every pi/10 s, so a full swing takes about 0.63 s, or 38
    // frames; 60 frames cover one from whatever phase it began.
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        const float k = p.border->transform().localScale().x / start.x;
        lo = std::min(lo, k);
        hi = std::max(hi, k);
    }
    EXPECT_GE(lo, 0.9f - 1e-5f);
    EXPECT_LE(hi, 1.1f + 1e-5f);
    EXPECT_LT(lo, 0.92f);  // a whole period went by
    EXPECT_GT(hi, 1.08f);
    // At a whole multiple of pi/10 on the pulse clock the border is at its start scale.
    p.count = 7.0f * 3.1415927f / 10.0f - 1.0f / 60.0f;
    // The clock was set one frame short: 2.1825 + 0.0167 = 2.1991, which is 7 pi/10, so the border
    // is checked exactly where it crosses its start scale.
    Frames(1);
    EXPECT_NEAR(p.border->transform().localScale().x, start.x, 1e-4f);
    // Only the border pulses.
    EXPECT_FLOAT_EQ(o.transform().localScale().x, gm().stepX);
}

TEST_F(PickupTest, CoinIsSavedAtOnceAndShownOnTheHud) {
    GameObject& coin = PlacePiece(gm().addCoinTemplate, 4, -3);
    // No coin count is -1, so a HUD event that never came would show up.
    int shown = -1;
    const engine::ListenerId id = UIManager::UpdateHudCoins.Add([&](std::int32_t c) { shown = c; });
    const int before = Utils::GetCoins();
    // Kept now, because the burst is checked against it after the coin has been collected.
    const Vec3 where = coin.transform().position();
    const Vec2 c = WorldCell(4, -3);
    ShootBall({c.x, c.y - 0.6f}, {0.0f, 15.0f});
    ASSERT_TRUE(RunUntil([&] { return !InCells(coin); }, 1.0f));
    // The event belongs to the class and outlives this test, while the handler writes to a local
    // variable, so it must come off before the test returns.
    UIManager::UpdateHudCoins.Remove(id);
    EXPECT_EQ(Utils::GetCoins(), before + 1);
    // Read from the store by its key as well, which shows that the new count was written there and
    // not just held by Utils.
    EXPECT_EQ(prefs->GetInt(Utils::PLAYER_PREFS_COIN, 0), before + 1);
    EXPECT_EQ(shown, before + 1);
    ASSERT_EQ(gm().particlesList.size(), 1u);
    GameObject* burst = gm().particlesList[0].get();
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->activeInHierarchy());
    EXPECT_NEAR(burst->transform().position().x, where.x, 1e-5f);
    EXPECT_NEAR(burst->transform().position().y, where.y, 1e-5f);
}

TEST_F(PickupTest, ThreeBallPickupsInOneVolleyGiveThreeBalls) {
    for (int column : {1, 3, 5}) PlacePiece(gm().addBallTemplate, column, -4);
    Frames(1);
    const float y = WorldCell(0, -4).y;
    // One ball along the row collects all three.
    ShootBall({WorldCell(0, -4).x, y}, {15.0f, 0.0f});
    ASSERT_TRUE(RunUntil([&] { return gm().ballToAddCount == 3; }, 1.0f));
    EXPECT_TRUE(gm().cells.empty());
}

// Stars picked up in the same frame are saved together: the frame pays for one commit, not
// one per star, and every star is on the disk once the frame is over.
TEST_F(PickupTest, StarsOfOneFrameShareOneCommit) {
    scenetest::TempFolder folder;
    const std::string path = folder.path + "prefs.db";
    // Comes before Open, so that the new store's file goes through the layer that counts syncs.
    faultvfs::Install();
    auto file = engine::PreferenceStore::Open(path);
    // The global store is now a borrowed pointer to this local one, so it must be set back before
    // the local store is destroyed.
    engine::SetPrefs(file.get());
    std::vector<GameObject*> coins;
    for (int column = 0; column < 6; ++column) {
        coins.push_back(&PlacePiece(gm().addCoinTemplate, column, -3));
        const Vec2 c = WorldCell(column, -3);
        // Each star has its own ball at the same distance and speed, so all six are reached in the
        // same frame.
        ShootBall({c.x, c.y - 0.6f}, {0.0f, 15.0f});
    }
    // Compares addresses only, so it still works for stars that have been destroyed.
    const auto allTaken = [&] {
        for (GameObject* coin : coins)
            if (InCells(*coin)) return false;
        return true;
    };
    int frames = 0;
    while (!allTaken() && frames < 60) {
        // Set back to zero before each frame, so that after the loop the number covers just the
        // frame in which the last star went.
        faultvfs::plan().syncs = 0;
        world.RunFrame(scenetest::kFrame);
        ++frames;
    }
    // Read before the file is opened again below, so that syncs from that can't be counted in.
    const int lastFrameSyncs = faultvfs::plan().syncs;
    faultvfs::Uninstall();
    ASSERT_TRUE(allTaken());
    EXPECT_EQ(Utils::GetCoins(), 6);
    EXPECT_GE(lastFrameSyncs, 1) << "the stars reach the disk at the end of their frame";
    EXPECT_LE(lastFrameSyncs, 2) << "six commits would sync at least six times";
    // A second store on the same path has to get its number from the file, not from the first
    // store's memory.
    EXPECT_EQ(engine::PreferenceStore::Open(path)->GetInt(Utils::PLAYER_PREFS_COIN, 0), 6);
    engine::SetPrefs(prefs.get());
}

}  // namespace
}  // namespace boardtest
