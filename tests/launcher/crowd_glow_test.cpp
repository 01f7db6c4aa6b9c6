// Hundreds of balls in flight put their glows out (drawing them would cost a software
// renderer most of its frame); a few balls keep theirs, and the glows come back as the
// volley thins out.
#include <gtest/gtest.h>

#include "tests/launcher/launcher_fixture.h"
#include "tests/support/late_game_volley.h"

namespace launchertest {
namespace {

using CrowdGlowTest = LauncherTest;

int Glowing(const Player& player) {
    int n = 0;
    for (const Ball* b : player.balls) n += b->glowSprite->enabled() ? 1 : 0;
    return n;
}

TEST_F(CrowdGlowTest, AFewBallsKeepTheirGlow) {
    lategame::LateGameVolley volley(scene, 30);
    for (int i = 0; i < 120; ++i) {
        volley.Frame();
        ASSERT_EQ(Glowing(*player), 30) << i;
    }
    EXPECT_GT(volley.InFlight(), 20);
}

TEST_F(CrowdGlowTest, GlowsGoOutWhileHundredsFlyAndComeBackAsTheyLand) {
    lategame::LateGameVolley volley(scene, 150);
    for (int i = 0; i < 30; ++i) volley.Frame();
    ASSERT_GT(volley.InFlight(), Player::kCrowdFrom);
    EXPECT_EQ(Glowing(*player), 0);
    // No more relaunches: the balls land and go home one by one.
    int inFlightWhenBack = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (inFlightWhenBack < 0 && Glowing(*player) > 0) inFlightWhenBack = volley.InFlight();
            return volley.InFlight() == 0;
        },
        60.0f));
    EXPECT_GE(inFlightWhenBack, 0);
    EXPECT_LT(inFlightWhenBack, Player::kCrowdUntil);
    Frames(1);
    EXPECT_EQ(Glowing(*player), 150);
}

}  // namespace
}  // namespace launchertest
