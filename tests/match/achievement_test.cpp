// Achievements unlock at exact turn numbers, when the volley before them has come back.
#include <map>
#include <string>

#include "services/gpgs_ids.h"
#include "services/local_game_services.h"
#include "tests/match/match_fixture.h"

namespace {

using matchtest::MatchTest;

// Copies the current state into a fresh map on each call, so a result taken before an unlock does
// not show it. Looking up an id that is not listed yields false.
std::map<std::string, bool> Unlocked() {
    std::map<std::string, bool> out;
    for (const auto& a : services::LocalGameServices::Instance().Achievements())
        out[a.id] = a.unlocked;
    return out;
}

int UnlockedCount() {
    int n = 0;
    for (const auto& [id, on] : Unlocked()) n += on ? 1 : 0;
    return n;
}

TEST_F(MatchTest, AchievementsAtTheirTurnsOnly) {
    struct Case {
        int score;
        const char* id;  // null: nothing unlocks
    };
    const Case cases[] = {
        {24, nullptr},
        {25, GPGSIds::achievement_amazing_player},
        {26, nullptr},
        {75, GPGSIds::achievement_fantastic_player},
        {125, GPGSIds::achievement_mind_blowing_player},
        {175, GPGSIds::achievement_champ_player},
        {249, nullptr},
        {250, GPGSIds::achievement_extraordinary_player},
        {251, nullptr},
        {0, nullptr},
        {-25, nullptr},
    };
    // Running total, since unlocks carry over from case to case: 26 still expects 1, and 250
    // brings it to 5. The first case expects 0, so the test must start with nothing unlocked.
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        gm().UnlockAchievement(c.score);
        if (c.id != nullptr) {
            ++expected;
            EXPECT_TRUE(Unlocked()[c.id]);
        }
        // Checking the total as well as the id catches an extra unlock, such as one at 0 or -25,
        // which are also multiples of 25.
        EXPECT_EQ(UnlockedCount(), expected);
    }
}

TEST_F(MatchTest, TurnTwentyFiveUnlocksWhenTheTwentyFourthVolleyIsBack) {
    PlayUntilArmed();
    // Jumps straight to turn 24, so a single volley reaches the threshold.
    gm().nTurn = 24;
    const engine::Vec2 at = player().transform().position().xy();
    Swipe(at + engine::Vec2{0.0f, 0.5f}, at + engine::Vec2{-0.4f, 2.0f});
    // The volley has only just been released, so the unlock must still be pending.
    EXPECT_EQ(UnlockedCount(), 0);
    ASSERT_TRUE(RunUntil([&] { return gm().nTurn == 25; }, 30.0f));
    EXPECT_TRUE(Unlocked()[GPGSIds::achievement_amazing_player]);
    EXPECT_EQ(UnlockedCount(), 1);
}

}  // namespace
