// A late-game volley must not allocate: the balls, their routines and the preview are pooled.
// This test program counts every operator new while a second volley of a big stock runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/launcher/launcher_fixture.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/late_game_volley.h"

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

// The late game at eight times the speed: hundreds of balls in the air at once among bricks
// that never break. The scene's routines stay as few as the bricks (not one per hit or per
// ball), so their number never climbs to a new peak that would allocate.
TEST_F(VolleyAllocationTest, AFastLateGameVolleyKeepsItsRoutinesFewAndAllocatesNothing) {
    constexpr int kBalls = 400;
    lategame::LateGameVolley volley(scene, kBalls);
    world.time().timeScale = 8.0f;
    for (int i = 0; i < 120; ++i) volley.Frame();  // pools and scratch lists warm up
    ASSERT_GT(volley.InFlight(), kBalls * 3 / 4);

    std::size_t mostRoutines = 0;
    const long long before = alloccount::Count();
    for (int i = 0; i < 120; ++i) {
        volley.Frame();
        mostRoutines = std::max(mostRoutines, world.routineCount());
    }
    EXPECT_EQ(alloccount::Count() - before, 0);
    EXPECT_LT(mostRoutines, static_cast<std::size_t>(volley.Bricks() + 20));
}

}  // namespace
}  // namespace launchertest
