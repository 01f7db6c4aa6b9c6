// Green balls: dropped where a ball pick-up is taken, resting on the floor, sent home when
// the turn ends, and pooled by the launcher.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/launcher/launcher_fixture.h"

namespace launchertest {
namespace {

class GreenBallTest : public LauncherTest {
  protected:
    /// A ball pick-up from the board's template, at a world point.
    engine::GameObject& PickUp(Vec2 at) {
        GameManager* gm = scene.gameManager;
        engine::GameObject& o = world.Instantiate(gm->addBallTemplate);
        o.transform().SetLocalScale(o.transform().localScale() * gm->stepX);
        o.transform().SetPosition(at);
        return o;
    }
    bool InPool(GreenBall* g) const {
        return std::find(player->greenballs.begin(), player->greenballs.end(), g) !=
               player->greenballs.end();
    }
    std::vector<GreenBall*> ActiveGreens() const {
        std::vector<GreenBall*> out;
        for (GreenBall* g : player->greenballs) {
            if (g->gameObject().activeSelf()) out.push_back(g);
        }
        return out;
    }
    bool TurnOver() const { return player->AllBallsStoped(); }
    /// A point `along` world units up the path of a 15-degree shot, which lands far away.
    Vec2 OnPath(float along) const { return AimPoint(15.0f, along); }
};

TEST_F(GreenBallTest, FallsRestsOnTheFloorAndGoesHomeWhenTheTurnEnds) {
    Arm(1);
    const Vec2 at = OnPath(1.2f);
    PickUp(at);
    Frames(1);
    AimAndShoot(OnPath(3.0f));
    ASSERT_TRUE(RunUntil([&] { return !ActiveGreens().empty(); }, 1.0f));
    GreenBall* green = ActiveGreens()[0];
    EXPECT_NEAR(green->transform().position().x, at.x, 0.05f);
    EXPECT_TRUE(green->collider->isTrigger());

    ASSERT_TRUE(RunUntil([&] { return green->canCallGrounded; }, 2.0f));
    ASSERT_FALSE(TurnOver());
    EXPECT_FALSE(green->collider->isTrigger());
    // Resting: on the floor, not moving until the turn ends.
    Seconds(0.1f);
    const Vec3 resting = green->transform().position();
    EXPECT_NEAR(resting.y - green->collider->radius() * green->transform().lossyScale().x,
                FloorTop(), 0.02f);
    EXPECT_FALSE(green->hasGrounded);

    ASSERT_TRUE(RunUntil([&] { return TurnOver(); }, 3.0f));
    EXPECT_FALSE(InPool(green));  // sent home
    Frames(1);
    EXPECT_TRUE(green->hasGrounded);
    ASSERT_TRUE(RunUntil([&] { return !green->gameObject().activeSelf(); }, 2.0f));
    EXPECT_TRUE(InPool(green));
    EXPECT_TRUE(engine::SamePoint(green->transform().position(), LauncherPos()));
}

TEST_F(GreenBallTest, TwoPickUpsGiveTwoGreenBallsThatAreReusedNextTurn) {
    Arm(1);
    PickUp(OnPath(1.0f));
    PickUp(OnPath(2.2f));
    Frames(1);
    AimAndShoot(OnPath(3.0f));
    ASSERT_TRUE(RunUntil([&] { return TurnOver(); }, 3.0f));
    ASSERT_EQ(player->greenballs.size(), 0u);  // both on their way home
    ASSERT_TRUE(RunUntil([&] { return player->greenballs.size() == 2; }, 3.0f));
    EXPECT_TRUE(ActiveGreens().empty());
    const std::size_t objects = world.objectCount();

    // Next turn: one more pick-up takes a pooled green ball instead of a new one.
    Frames(30);
    player->StartTurn();
    PickUp(OnPath(1.0f));
    Frames(1);
    const std::size_t withPickUp = world.objectCount();
    EXPECT_GT(withPickUp, objects);
    AimAndShoot(OnPath(3.0f));
    ASSERT_TRUE(RunUntil([&] { return ActiveGreens().size() == 1; }, 1.0f));
    EXPECT_EQ(player->greenballs.size(), 2u);
}

TEST_F(GreenBallTest, TwoBallsEnteringOnePickUpInOneStepDropOneGreenBall) {
    Arm(2);
    AimAndShoot(AimPoint(0.0f));
    ASSERT_TRUE(RunUntil([&] { return ActiveBalls() == 2; }, 1.0f));
    Frames(2);
    // Side by side, both flying straight up: they reach the pick-up in the same step.
    const float y = LauncherPos().y + 1.0f;
    for (int i = 0; i < 2; ++i) {
        Ball* b = player->balls[static_cast<std::size_t>(i)];
        b->Direction = {0.0f, 1.0f};
        b->rb->SetPosition({i == 0 ? -0.1f : 0.1f, y});
        b->rb->SetVelocity({0.0f, b->Speed});
    }
    engine::Ref<engine::GameObject> pickUp = PickUp({0.0f, y + 1.0f});
    ASSERT_TRUE(RunUntil([&] { return !pickUp; }, 1.0f));
    Frames(1);
    EXPECT_EQ(ActiveGreens().size(), 1u);
}

TEST_F(GreenBallTest, AGreenBallStillFallingGoesHomeOnlyAfterTouchingTheFloor) {
    Arm(1);
    AimAndShoot({0.0f, 0.0f});
    ASSERT_TRUE(RunUntil(
        [&] {
            return player->balls[0]->transform().position().y < -2.8f &&
                   player->balls[0]->Direction.y < 0.0f;
        },
        2.0f));
    player->CreateGreenBall({1.0f, 2.0f, 0.0f});
    GreenBall* green = ActiveGreens().at(0);
    ASSERT_TRUE(RunUntil([&] { return TurnOver(); }, 1.0f));
    EXPECT_FALSE(green->canCallGrounded);
    EXPECT_FALSE(InPool(green));
    Frames(5);
    EXPECT_FALSE(green->hasGrounded);
    EXPECT_LT(green->transform().position().y, 2.0f);  // still falling
    ASSERT_TRUE(RunUntil([&] { return green->canCallGrounded; }, 2.0f));
    Frames(1);
    EXPECT_TRUE(green->hasGrounded);
    ASSERT_TRUE(RunUntil([&] { return !green->gameObject().activeSelf(); }, 2.0f));
    EXPECT_TRUE(InPool(green));
}

TEST_F(GreenBallTest, ResetKeepsFallingOnesInThePoolAndLetsTravellersFinish) {
    Arm(1);
    player->CreateGreenBall({-1.0f, -3.0f, 0.0f});
    GreenBall* traveller = ActiveGreens().at(0);
    ASSERT_TRUE(RunUntil([&] { return traveller->canCallGrounded; }, 2.0f));
    AimAndShoot({0.0f, 0.0f});
    ASSERT_TRUE(RunUntil([&] { return TurnOver(); }, 3.0f));
    ASSERT_FALSE(InPool(traveller));
    // A second one, falling, when the match is reset.
    player->CreateGreenBall({1.0f, 2.0f, 0.0f});
    GreenBall* faller = ActiveGreens().at(0);
    ASSERT_NE(faller, traveller);
    player->ResetBalls();
    EXPECT_FALSE(faller->gameObject().activeSelf());
    EXPECT_TRUE(InPool(faller));
    EXPECT_TRUE(traveller->gameObject().activeSelf());
    ASSERT_TRUE(RunUntil([&] { return !traveller->gameObject().activeSelf(); }, 2.0f));
    EXPECT_TRUE(InPool(traveller));
    EXPECT_EQ(player->greenballs.size(), 2u);
}

TEST_F(GreenBallTest, TheTripHomeFollowsTheLauncher) {
    Arm(1, -1.5f);
    player->CreateGreenBall({1.5f, -3.0f, 0.0f});
    GreenBall* green = ActiveGreens().at(0);
    ASSERT_TRUE(RunUntil([&] { return green->canCallGrounded; }, 2.0f));
    green->hitFloor.Raise();
    Frames(2);
    ASSERT_TRUE(green->hasGrounded);
    // The launcher moves away while the green ball is on its way.
    player->transform().SetPosition(LauncherPos() + Vec3{3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(RunUntil([&] { return !green->gameObject().activeSelf(); }, 2.0f));
    EXPECT_TRUE(engine::SamePoint(green->transform().position(), LauncherPos()));
}

}  // namespace
}  // namespace launchertest
