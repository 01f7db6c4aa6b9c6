// Row generation: the seeded draw order, placement, template weights, numbers and the
// kinds of pick-ups by turn.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/random.h"
#include "screens/ui_manager.h"
#include "tests/board/board_fixture.h"

namespace boardtest {
namespace {

// Cuts a name at its first underscore, so "Triangle90_3" gives "Triangle90". A name without an
// underscore makes find return npos, and substr then keeps the whole name.
std::string Prefix(const std::string& name) {
    return name.substr(0, name.find('_'));
}

class RowsTest : public BoardTest {
  protected:
    /// Runs one CreateLine and returns the objects it added, in order.
    std::vector<GameObject*> NewRow() {
        // The row is found by position: whatever sits in cells past the old size is new. This
        // relies on CreateLine appending. The pointers returned are borrowed, since cells keeps
        // the owners.
        const std::size_t before = gm().cells.size();
        gm().CreateLine();
        std::vector<GameObject*> added;
        for (std::size_t i = before; i < gm().cells.size(); ++i)
            added.push_back(gm().cells[i].get());
        return added;
    }
    void OnlyPowerUps() {
        // With the brick share at zero no draw falls below it, and the power-up share spans the
        // whole range up to maxSpawnProbability, so a column gets a pick-up or a destroyer.
        gm().brickProbability = 0.0f;
        gm().powerUpProbability = 1.0f;
        gm().emptyProbabilty = 0.0f;
        gm().maxSpawnProbability = 1.0f;
    }
};

TEST_F(RowsTest, SeededGeneratorRepeatsARowDrawByDraw) {
    // Past turn 4, so that destroyers can be drawn as well as pick-ups.
    gm().nTurn = 7;
    gm().addBallProbability = 0.6f;
    gm().currentMinCellCount = 2;
    gm().currentMaxCellCount = 6;
    const std::vector<std::string> brickNames = {"Brick", "Triangle0", "Triangle90", "Triangle180",
                                                 "Triangle270"};
    int bricks = 0, pickups = 0, destroyers = 0;
    for (int row = 0; row < 8; ++row) {
        // A copy of the generator, taken before the row is made, so both start from the same
        // state. Taken after NewRow it would replay the wrong values.
        engine::Random replay = world.random();
        const std::vector<GameObject*> added = NewRow();
        std::size_t next = 0;
        for (int column = 0; column < gm().numberOfColumn; ++column) {
            // The replay must draw in the same order as CreateLine: the kind first, then the
            // values which that kind needs. One draw out of place shifts the ones after it.
            const float r = replay.Range(0.0f, gm().maxSpawnProbability);
            if (r < gm().brickProbability) {
                const int t = gm().BrickTemplateIndex(replay.Range(0.0f, gm().maxCellProbability));
                // The upper end is exclusive: with 2 and 6 the call is Range(2, 13), so numbers
                // run from 2 to 12.
                const int n =
                    replay.Range(gm().currentMinCellCount, 2 * gm().currentMaxCellCount + 1);
                ASSERT_LT(next, added.size());
                GameObject& o = *added[next++];
                EXPECT_EQ(o.name(), brickNames.at(static_cast<std::size_t>(t)) + "_" +
                                        std::to_string(column));
                const Cell* c = o.GetComponent<Cell>();
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->_count, n);
                EXPECT_EQ(c->number->text, std::to_string(n));
                ++bricks;
            } else if (r < gm().brickProbability + gm().powerUpProbability) {
                // Both values are drawn before the kind is known, so a pick-up and a destroyer use
                // up the same number of draws.
                const float v = replay.Range(0.0f, 1.0f);
                const int k = replay.Range(0, 3);
                ASSERT_LT(next, added.size());
                GameObject& o = *added[next++];
                std::string want;
                if (v < gm().addBallProbability) {
                    // k is 0, 1 or 2, so two of the three values give a ball and one gives a coin.
                    want = k <= 1 ? "AddBall" : "AddCoin";
                    ++pickups;
                } else {
                    want = k == 0 ? "RowDestroyer" : k == 1 ? "ColumnDestroyer" : "CrossDestroyer";
                    ++destroyers;
                }
                EXPECT_EQ(o.name(), want) << "column " << column;
            }
        }
        // A leftover object here means the row holds something the replay did not predict.
        EXPECT_EQ(next, added.size());
        // Equal next values show that both generators advanced equally far, which matching names
        // alone would not prove. The call also moves the world's generator on by one, which does
        // no harm because the next row copies it afresh.
        EXPECT_EQ(replay.NextU32(), world.random().NextU32())
            << "row " << row << " drew a different number of values";
    }
    // The seed gives a mixed board, so every branch above was compared.
    EXPECT_GT(bricks, 10);
    EXPECT_GT(pickups, 0);
    EXPECT_GT(destroyers, 0);
}

TEST_F(RowsTest, AllBrickDrawsGiveSevenPlacedBricks) {
    gm().brickProbability = 2.0f;  // above every kind draw
    const std::vector<GameObject*> row = NewRow();
    ASSERT_EQ(row.size(), 7u);
    const float s = gm().stepX;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const GameObject& o = *row[i];
        EXPECT_EQ(o.name().substr(o.name().find('_')), "_" + std::to_string(i));
        EXPECT_EQ(o.parent(), gm().gridContainer);
        // Positions are cell centres relative to the container: half a step in, then one step per
        // column. With a step of 1, column 2 lies at x = 2.5 and the top row at y = -0.5.
        EXPECT_FLOAT_EQ(o.transform().localPosition().x, s * 0.5f + s * static_cast<float>(i));
        EXPECT_FLOAT_EQ(o.transform().localPosition().y, -s * 0.5f);
        EXPECT_FLOAT_EQ(o.transform().localScale().x, s * 0.95f);  // 95 % of a cell
        EXPECT_EQ(gm().GridRow(o), 0);
        EXPECT_EQ(gm().GridColumn(o), static_cast<int>(i));
        // Exactly one handler: a second registration would run the destroy handling twice for one
        // brick.
        EXPECT_EQ(o.GetComponent<Cell>()->OnDestroyedByBall.Count(), 1u);
    }
}

TEST_F(RowsTest, PickupsFillAWholeCell) {
    OnlyPowerUps();
    // Unlike bricks, which are scaled to 95 % of the step, these take the full step.
    for (GameObject* o : NewRow())
        EXPECT_FLOAT_EQ(o->transform().localScale().x, gm().stepX) << o->name();
}

struct Weights {
    const char* name;
    std::vector<float> weights;
    int only;  // the one template these weights can pick
};

class TemplateWeights : public RowsTest, public ::testing::WithParamInterface<Weights> {};

// The edges are the point here. With weights 0, 0, 1 a draw of 0 must skip the empty templates,
// whose running sums are 0 and not greater than the draw. With 1, 0, 0 a draw of 1 exceeds no
// running sum, and the result must still be index 0, not the weightless last template.
TEST_P(TemplateWeights, PickOnlyTheWeightedTemplateEvenAtTheTotal) {
    const Weights& w = GetParam();
    // Shrinking to three keeps the first three templates, so index 2 is Triangle90, and leaves one
    // weight per template.
    gm().brickTemplates.resize(w.weights.size());
    gm().brickProbabilities = w.weights;
    // The total is a separate field that has to follow the weights by hand, because it is the
    // upper end of the template draw.
    gm().maxCellProbability = 0.0f;
    for (float x : w.weights) gm().maxCellProbability += x;
    for (float r : {0.0f, 0.25f, 0.5f, 0.999f, gm().maxCellProbability}) {
        EXPECT_EQ(gm().BrickTemplateIndex(r), w.only) << "draw " << r;
    }
    gm().brickProbability = 2.0f;
    const std::string want = w.only == 0 ? "Brick" : "Triangle90";
    for (int i = 0; i < 5; ++i) {
        for (GameObject* o : NewRow()) EXPECT_EQ(Prefix(o->name()), want);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TemplateWeights,
                         ::testing::Values(Weights{"OneZeroZero", {1.0f, 0.0f, 0.0f}, 0},
                                           Weights{"ZeroZeroOne", {0.0f, 0.0f, 1.0f}, 2}),
                         [](const ::testing::TestParamInfo<Weights>& i) {
                             // GoogleTest builds the test's name from this, so it must be unique
                             // and free of spaces and punctuation.
                             return std::string(i.param.name);
                         });

TEST_F(RowsTest, RunningSumsSplitTheDrawRange) {
    gm().brickTemplates.resize(3);
    // The running sums are 0.5, 0.75 and 1.0. These fractions are exact in binary, so the draws on
    // a boundary below are not blurred by rounding.
    gm().brickProbabilities = {0.5f, 0.25f, 0.25f};
    EXPECT_EQ(gm().BrickTemplateIndex(0.0f), 0);
    EXPECT_EQ(gm().BrickTemplateIndex(0.49f), 0);
    EXPECT_EQ(gm().BrickTemplateIndex(0.5f), 1);  // the first running sum greater than the draw
    EXPECT_EQ(gm().BrickTemplateIndex(0.74f), 1);
    EXPECT_EQ(gm().BrickTemplateIndex(0.75f), 2);
    // A draw equal to the total is below none of the sums and falls to the last weighted template.
    EXPECT_EQ(gm().BrickTemplateIndex(1.0f), 2);
}

TEST_F(RowsTest, FirstTurnOfAMatchNumbersEveryBrickOne) {
    // The match is started through the button's event, so the board under test is the one its
    // handlers set up.
    scene.uiManager->PlayButtonClicked.Raise();
    int bricks = 0;
    for (const auto& r : gm().cells) {
        const Cell* c = r->GetComponent<Cell>();
        // cells holds pick-ups too, and those carry no Cell.
        if (c == nullptr) continue;
        ++bricks;
        EXPECT_EQ(c->_count, 1);
        EXPECT_EQ(c->number->text, "1");
        // Number 1 is expected a tenth of the way from the first colour to the second.
        const engine::Color want = engine::Lerp(gm().cellColors[0], gm().cellColors[1], 0.1f);
        EXPECT_NEAR(c->spriteRenderer->color.r, want.r, 1e-6f);
        EXPECT_NEAR(c->spriteRenderer->color.g, want.g, 1e-6f);
        EXPECT_NEAR(c->spriteRenderer->color.b, want.b, 1e-6f);
    }
    EXPECT_GT(bricks, 0);
    for (const auto& r : gm().cells) EXPECT_EQ(r->GetComponent<Destroyer>(), nullptr);
}

TEST_F(RowsTest, TurnsOneToFourNeverMakeDestroyers) {
    OnlyPowerUps();
    gm().addBallProbability = 0.0f;  // would always pick a destroyer after turn 4
    std::set<std::string> seen;
    for (int turn = 1; turn <= 4; ++turn) {
        // The turn is set by hand, so six rows can be made on the same turn.
        gm().nTurn = turn;
        for (int i = 0; i < 6; ++i) {
            for (GameObject* o : NewRow()) {
                EXPECT_EQ(o->GetComponent<Destroyer>(), nullptr) << "turn " << turn;
                seen.insert(o->name());
            }
        }
    }
    // Comparing whole sets checks both that nothing else appeared and that each kind turned up at
    // least once.
    EXPECT_EQ(seen, (std::set<std::string>{"AddBall", "AddCoin"}));

    gm().nTurn = 5;
    seen.clear();
    for (int i = 0; i < 6; ++i) {
        for (GameObject* o : NewRow()) {
            Destroyer* d = o->GetComponent<Destroyer>();
            ASSERT_NE(d, nullptr);
            seen.insert(o->name());
            EXPECT_EQ(d->OnCollision.Count(), 1u);
            EXPECT_EQ(d->AddCells.Count(), 1u);
            EXPECT_EQ(d->AddDestroyerToList.Count(), 1u);
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"RowDestroyer", "ColumnDestroyer", "CrossDestroyer"}));
    // Six rows of seven columns make 42. The rows of turns 1 to 4 must have added nothing to the
    // list.
    EXPECT_EQ(gm().destroyerList.size(), 42u);
}

struct Range {
    int min, max, want;
};

class NumberRanges : public RowsTest, public ::testing::WithParamInterface<Range> {};

TEST_P(NumberRanges, EmptyOrInvertedRangeYieldsItsLowerEnd) {
    gm().brickProbability = 2.0f;
    gm().currentMinCellCount = GetParam().min;
    // The maximum enters the draw as 2 * max + 1, so 5 and 1 give the inverted range [5, 3), and 9
    // and 2 give [9, 5). The expected number is the minimum each time.
    gm().currentMaxCellCount = GetParam().max;
    for (GameObject* o : NewRow()) EXPECT_EQ(o->GetComponent<Cell>()->_count, GetParam().want);
}

// [1, 1) of the first turn; [5, 3) from unusual periods.
INSTANTIATE_TEST_SUITE_P(Rows, NumberRanges,
                         ::testing::Values(Range{1, 0, 1}, Range{5, 1, 5}, Range{9, 2, 9}),
                         [](const ::testing::TestParamInfo<Range>& i) {
                             return "From" + std::to_string(i.param.min) + "To" +
                                    std::to_string(i.param.max);
                         });

}  // namespace
}  // namespace boardtest
