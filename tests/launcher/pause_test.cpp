// Pausing (game time scale 0) freezes the volley, the balls, the green balls and the aim.
#include <gtest/gtest.h>

#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace launchertest {
namespace {

using PauseTest = LauncherTest;

TEST_F(PauseTest, TimeScaleZeroFreezesEverythingAndResumingCarriesOn) {
    Arm(20);
    player->CreateGreenBall({1.0f, 1.0f, 0.0f});
    GreenBall* green = player->greenballs.at(0);
    AimAndShoot(AimPoint(-20.0f));
    // Stops the volley partway: more than one ball is out, but fewer than the 20 in stock, so both
    // flying and waiting balls are there to be frozen.
    Seconds(0.3f);
    const int launched = ActiveBalls();
    ASSERT_GT(launched, 1);
    ASSERT_LT(launched, 20);

    world.time().timeScale = 0.0f;
    // Positions are taken in list order for the whole stock, launched or not, so index i below
    // compares each ball with itself.
    std::vector<Vec3> before;
    for (Ball* b : player->balls) before.push_back(b->transform().position());
    const Vec3 greenBefore = green->transform().position();
    const std::string label = player->nRemainingBalls->text;
    const Vec2 aim = player->direction;
    const float flightTime = player->balls[0]->timer;
    // This wait can't be counted in game time, which stands still at scale 0.
    Seconds(2.0f);
    // A swipe while paused is not read either.
    Press({1.0f, 0.0f});
    Drag({1.5f, 1.0f});
    Release({1.5f, 1.0f});
    EXPECT_EQ(ActiveBalls(), launched);
    for (std::size_t i = 0; i < player->balls.size(); ++i) {
        EXPECT_EQ(player->balls[i]->transform().position(), before[i]) << i;
    }
    EXPECT_EQ(green->transform().position(), greenBefore);
    EXPECT_EQ(player->nRemainingBalls->text, label);
    EXPECT_EQ(player->direction, aim);
    // Exact equality, since even one tiny step of the flight clock during the pause must fail.
    EXPECT_EQ(player->balls[0]->timer, flightTime);

    world.time().timeScale = 1.0f;
    Seconds(0.2f);
    // A higher count shows the launching routine picked up where it stopped.
    EXPECT_GT(ActiveBalls(), launched);
    EXPECT_NE(green->transform().position(), greenBefore);
    ASSERT_TRUE(RunUntil([&] { return player->AllBallsStoped(); }, 20.0f));
}

}  // namespace
}  // namespace launchertest
