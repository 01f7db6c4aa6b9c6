// A late-game volley must not allocate: the balls, their routines and the preview are pooled.
// This test program counts every operator new while a second volley of a big stock runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "launcher_fixture.h"

namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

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
    g_allocations = 0;
    g_counting = true;
    volley(25.0f);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    EXPECT_EQ(player->balls.size(), static_cast<std::size_t>(kBalls));
}

}  // namespace
}  // namespace launchertest
