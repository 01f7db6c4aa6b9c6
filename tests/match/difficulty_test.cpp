// The difficulty step of each turn: which row of the table a turn takes, the draws it makes
// (in the table's column order), and how the number range grows with the periods.
#include "engine/random.h"
#include "tests/match/match_fixture.h"

namespace {

using matchtest::MatchTest;

constexpr int kUnchanged = -7;  // a value no row of the table writes
constexpr float kUnchangedP = -0.5f;

struct Row {
    int turn;
    // Expected draws, from a copy of the shared generator; {lo, hi} = integer in [lo, hi).
    int maxLo, maxHi;  // maxLo == maxHi: that fixed value, no draw
    int minLo, minHi;
    float pLo, pHi;  // pLo > pHi: unchanged, no draw
};

class DifficultyTable : public MatchTest, public ::testing::WithParamInterface<Row> {};

TEST_P(DifficultyTable, TakesItsRowAndDrawsInColumnOrder) {
    const Row row = GetParam();
    auto& g = gm();
    g.nTurn = row.turn;
    g.upgradeMaxCellCount = kUnchanged;
    g.upgradeMinCellCount = kUnchanged;
    g.addBallProbability = kUnchangedP;
    g.currentMinCellCount = 0;
    g.currentMaxCellCount = 0;

    engine::Random expect = world.random();  // the same sequence the step will draw from
    int wantMax = kUnchanged, wantMin = kUnchanged;
    float wantP = kUnchangedP;
    if (row.pLo <= row.pHi) {
        wantMax = row.maxLo == row.maxHi ? row.maxLo : expect.Range(row.maxLo, row.maxHi);
        wantMin = row.minLo == row.minHi ? row.minLo : expect.Range(row.minLo, row.minHi);
        wantP = expect.Range(row.pLo, row.pHi);
    }

    g.UpgradeDifficulty();

    EXPECT_EQ(g.upgradeMaxCellCount, wantMax);
    EXPECT_EQ(g.upgradeMinCellCount, wantMin);
    EXPECT_EQ(g.addBallProbability, wantP);
    // No draw more, no draw less: the next draws agree.
    EXPECT_EQ(world.random().NextU32(), expect.NextU32());
    // Default periods 1 (maximum) and 4 (minimum).
    EXPECT_EQ(g.currentMaxCellCount, wantMax);
    EXPECT_EQ(g.currentMinCellCount, row.turn % 4 == 0 ? wantMin : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, DifficultyTable,
    ::testing::Values(Row{69, 1, 3, 1, 1, 0.7f, 0.8f},    // 70 or less, multiple of 3
                      Row{70, 1, 1, 1, 1, 0.6f, 0.69f},   // 70 or less, not a multiple of 3
                      Row{1, 1, 1, 1, 1, 0.6f, 0.69f},    // the first turn
                      Row{71, 0, 0, 0, 0, 1.0f, 0.0f},    // after 70, neither: nothing changes
                      Row{77, 1, 3, 1, 1, 0.73f, 0.83f},  // after 70, multiple of 7
                      Row{84, 1, 3, 1, 1, 0.73f, 0.83f},  // multiple of 3 and 7: the row of 7
                      Row{72, 1, 4, 1, 3, 0.7f, 0.87f}),  // after 70, multiple of 3 only
    [](const ::testing::TestParamInfo<Row>& info) {
        return "turn" + std::to_string(info.param.turn);
    });

TEST_F(MatchTest, TurnSeventyOneKeepsTheStepsOfTheTurnBefore) {
    auto& g = gm();
    g.nTurn = 70;
    g.UpgradeDifficulty();
    const int max70 = g.upgradeMaxCellCount, min70 = g.upgradeMinCellCount;
    const float p70 = g.addBallProbability;
    const int cur = g.currentMaxCellCount;
    g.nTurn = 71;
    g.UpgradeDifficulty();
    EXPECT_EQ(g.upgradeMaxCellCount, max70);
    EXPECT_EQ(g.upgradeMinCellCount, min70);
    EXPECT_EQ(g.addBallProbability, p70);
    EXPECT_EQ(g.currentMaxCellCount, cur + max70);  // the period 1 still applies the old step
}

TEST_F(MatchTest, NumberRangeGrowsWithThePeriods) {
    PlayUntilArmed();  // turn 1's step has run: the maximum base is 1
    auto& g = gm();
    EXPECT_EQ(g.currentMinCellCount, 1);
    EXPECT_EQ(g.currentMaxCellCount, 1);
    for (int turn = 2; turn <= 8; ++turn) {
        g.nTurn = turn;
        g.UpgradeDifficulty();
        if (turn == 4) {
            EXPECT_EQ(g.currentMinCellCount, 2);
        }
    }
    EXPECT_EQ(g.currentMinCellCount, 3);

    // Other periods: every 2nd turn the maximum, every 3rd the minimum.
    g.nTurnToUpgradeMaxCellCount = 2;
    g.nTurnToUpgradeMinCellCount = 3;
    g.currentMinCellCount = 1;
    g.currentMaxCellCount = 0;
    g.nTurn = 5;  // neither
    g.UpgradeDifficulty();
    EXPECT_EQ(g.currentMinCellCount, 1);
    EXPECT_EQ(g.currentMaxCellCount, 0);
    g.nTurn = 6;  // both; a multiple of 3 at 70 or less keeps the minimum step at 1
    g.UpgradeDifficulty();
    EXPECT_EQ(g.currentMinCellCount, 2);
    EXPECT_EQ(g.currentMaxCellCount, g.upgradeMaxCellCount);
}

TEST_F(MatchTest, MatchStartResetsTheDifficulty) {
    auto& g = gm();
    g.upgradeMaxCellCount = 5;
    g.upgradeMinCellCount = 4;
    g.addBallProbability = 0.1f;
    Play();
    // Turn 1 ran its step right away with the start values.
    EXPECT_EQ(g.nTurn, 1);
    EXPECT_EQ(g.upgradeMaxCellCount, 1);
    EXPECT_EQ(g.upgradeMinCellCount, 1);
    EXPECT_GE(g.addBallProbability, 0.6f);
    EXPECT_LE(g.addBallProbability, 0.69f);
    EXPECT_EQ(g.currentMinCellCount, 1);
    EXPECT_EQ(g.currentMaxCellCount, 1);
}

}  // namespace
