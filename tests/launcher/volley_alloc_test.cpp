// A late-game volley must not allocate: the balls, their routines and the preview are pooled.
// This test program counts every operator new while a second volley of a big stock runs.
#include <gtest/gtest.h>

#include "launcher_fixture.h"
#include "tests/support/allocation_counter.h"

namespace launchertest {
namespace {

using VolleyAllocationTest = LauncherTest;

TEST_F(VolleyAllocationTest, ASecondVolleyOfTwoHundredBallsAllocatesNothing) {
    constexpr int kBalls = 200;
    Arm(kBalls);
    player->CreateGreenBall({0.5f, 0.0f, 0.0f});
    auto volley = [&](float degrees) {
        AimAndShoot(AimPoint(degrees));
        ASSERT_TRUE(
            RunUntil([&] { return player->AllBallsStoped() && ActiveBalls() == 0; }, 60.0f));
        Frames(10);
        player->StartTurn();
    };
    volley(-30.0f);  // warms every pool and scratch list up
    player->CreateGreenBall({0.5f, 0.0f, 0.0f});
    const long long before = alloccount::Count();
    volley(25.0f);
    EXPECT_EQ(alloccount::Count() - before, 0);
    EXPECT_EQ(player->balls.size(), static_cast<std::size_t>(kBalls));
}

}  // namespace
}  // namespace launchertest
