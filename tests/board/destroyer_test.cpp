// Line destroyers: the brick list, the sweep in list order, the flash, the controller's
// queue, and the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "tests/board/board_fixture.h"

namespace boardtest {
namespace {

// Each test places a destroyer with bricks around it, raises AddCells so that its own brick list
// fills from the board, then sends a bare ball through its trigger and reads the lists, the
// counters and the beams. Count has to come before EnterOnce, which waits for the entries counter
// that only Count's handler moves. The framework builds a new fixture for each test, so both
// counters start at zero.
class DestroyerTest : public BoardTest {
  protected:
    Destroyer& PlaceDestroyer(const engine::Prefab& t, int column, int row) {
        GameObject& o = PlacePiece(t, column, row);
        Frames(1);  // Start: the pulse's start scale
        return *o.GetComponent<Destroyer>();
    }
    /// The controller's turn-start refresh of one destroyer.
    void Refresh(Destroyer& d) { d.AddCells.Raise(&d); }
    /// A ball that passes into the destroyer from the cell on its left and is removed there.
    void EnterOnce(Destroyer& d) {
        const Vec3 c = d.transform().position();
        GameObject& ball = ShootBall({c.x - gm().stepX, c.y}, {15.0f, 0.0f});
        engine::Ref<GameObject> ref(ball);
        // The ball goes at its first entry, so it neither flies on across the board nor enters
        // again. The handler keeps a Ref because the ball may already be gone when it is called.
        const engine::ListenerId id = d.OnCollision.Add([this, ref](Destroyer*) {
            if (GameObject* b = ref.get()) world.Destroy(*b);
        });
        // Waiting for a rise rather than a fixed number lets a test call this repeatedly: the
        // third call starts from 2 and waits for 3.
        const int before = entries;
        ASSERT_TRUE(RunUntil([&] { return entries > before; }, 1.0f));
        // Taken off again, or each call would leave one more handler behind on the same destroyer.
        d.OnCollision.Remove(id);
        // Destroyed objects stay until their frame ends, so this frame clears away the ball and
        // the broken bricks before the test looks.
        Frames(1);
    }
    void Count(Destroyer& d) {
        d.OnCollision.Add([this](Destroyer*) { ++entries; });
        d.AddDestroyerToList.Add([this](Destroyer*) { ++queued; });
    }
    // Gives the listed bricks in list order as bare addresses, which the tests compare but do not
    // follow.
    std::vector<const Cell*> Listed(const Destroyer& d) {
        std::vector<const Cell*> v;
        for (const auto& r : d.cells) v.push_back(r.unsafe());
        return v;
    }
    int entries = 0;
    int queued = 0;
};

TEST_F(DestroyerTest, CrossCollectsItsRowAndColumnOnceEach) {
    Destroyer& d = PlaceDestroyer(gm().row_col_DestoyerTemplate, 3, -3);
    // Laid out of order: the list follows the board list, not the geometry.
    Cell& up = PlaceBrick(3, -1, 5);
    Cell& left = PlaceBrick(0, -3, 5);
    PlaceBrick(1, -1, 5);  // neither row nor column
    Cell& down = PlaceBrick(3, -7, 5);
    // One of the triangle templates: a brick's shape has no say in whether it is collected.
    Cell& right = PlaceBrick(6, -3, 5, 2);
    PlaceBrick(5, -5, 5);
    PlacePiece(gm().addBallTemplate, 3, -5);  // pick-ups carry no brick
    Refresh(d);
    Refresh(d);  // every turn collects again: nothing is listed twice
    // This brick is already listed after the refreshes, so adding it directly must change nothing
    // either.
    d.AddInRow(&left);
    EXPECT_EQ(Listed(d), (std::vector<const Cell*>{&up, &left, &down, &right}));
}

TEST_F(DestroyerTest, RowAndColumnDestroyersKeepToTheirLine) {
    Destroyer& row = PlaceDestroyer(gm().rowDestoyerTemplate, 2, -4);
    Destroyer& column = PlaceDestroyer(gm().columnDestoyerTemplate, 5, -2);
    Cell& inRow = PlaceBrick(6, -4, 3);
    Cell& inColumnAbove = PlaceBrick(5, -1, 3);
    Cell& inColumnBelow = PlaceBrick(5, -8, 3);
    // Column 5 and row -4 cross here, so this brick belongs to both lists.
    Cell& inBoth = PlaceBrick(5, -4, 3);
    Cell& ofColumnsRow = PlaceBrick(0, -2, 3);
    Refresh(row);
    Refresh(column);
    EXPECT_EQ(Listed(row), (std::vector<const Cell*>{&inRow, &inBoth}));
    // The brick at (0, -2) shares the column destroyer's row but not its column, so it must be
    // missing here. The order is again that of placing: -1, -8, then -4.
    EXPECT_EQ(Listed(column), (std::vector<const Cell*>{&inColumnAbove, &inColumnBelow, &inBoth}));
    (void)ofColumnsRow;
}

TEST_F(DestroyerTest, EntrySweepsInListOrderAndSkipsGoneBricks) {
    Destroyer& d = PlaceDestroyer(gm().rowDestoyerTemplate, 3, -3);
    Count(d);
    // Columns 6, 0, 5, 1 follow neither left to right nor the distance from column 3, so only list
    // order can give the expected result. With a count of 1, each brick breaks and reports at its
    // first hit.
    std::vector<Cell*> placed = {&PlaceBrick(6, -3, 1), &PlaceBrick(0, -3, 1),
                                 &PlaceBrick(5, -3, 1), &PlaceBrick(1, -3, 1)};
    std::vector<Cell*> order;
    for (Cell* c : placed) c->AddOnDestroyedByBall([&order, c](auto*) { order.push_back(c); });
    Refresh(d);
    ASSERT_EQ(d.cells.size(), 4u);
    // One listed brick goes some other way before the ball arrives.
    GameObject& gone = placed[2]->gameObject();
    // This way out does not pass through BallHit, so the brick reports nothing and the broken
    // count ends at three, not four.
    gm().RemoveFromCells(gone);
    world.Destroy(gone);
    Frames(1);

    EnterOnce(d);
    EXPECT_EQ(order, (std::vector<Cell*>{placed[0], placed[1], placed[3]}));
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(queued, 1);
    // Swept bricks leave like bricks broken by a ball: out of the board list, with a burst.
    EXPECT_EQ(gm().bricksDestroyed, 3);
    EXPECT_EQ(gm().particlesList.size(), 3u);
    EXPECT_FALSE(InCells(d.gameObject()));
    // The entry takes the destroyer off the board list and puts it in the controller's queue for
    // deletion; the object itself is still there to compare with.
    ASSERT_EQ(gm().destroyerToBeDeleted.size(), 1u);
    EXPECT_EQ(gm().destroyerToBeDeleted[0].get(), &d);
    for (const auto& r : gm().cells) EXPECT_EQ(r.get(), nullptr) << "only the destroyer was left";
}

TEST_F(DestroyerTest, EveryEntryHitsAgainAndQueuesOnce) {
    Destroyer& d = PlaceDestroyer(gm().columnDestoyerTemplate, 2, -4);
    Count(d);
    Cell& a = PlaceBrick(2, -1, 5);
    Cell& b = PlaceBrick(2, -7, 5, 3);
    Cell& one = PlaceBrick(2, -8, 1);
    Refresh(d);
    ASSERT_EQ(d.cells.size(), 3u);
    engine::Ref<GameObject> oneRef(one.gameObject());
    // Three entries take 5 down to 2 on both lasting bricks, one hit per entry.
    for (int i = 0; i < 3; ++i) EnterOnce(d);
    EXPECT_EQ(a._count, 2);
    EXPECT_EQ(b._count, 2);
    EXPECT_FALSE(oneRef);  // broken by the first entry, skipped by the next
    EXPECT_EQ(gm().bricksDestroyed, 1);
    EXPECT_EQ(entries, 3);
    // The event is raised at each entry, but the controller's queue must hold the destroyer once,
    // however often it is raised.
    EXPECT_EQ(queued, 3);
    EXPECT_EQ(gm().destroyerToBeDeleted.size(), 1u);
    EXPECT_FALSE(InCells(d.gameObject()));
}

TEST_F(DestroyerTest, EmptyListStillFlashesAndReports) {
    Destroyer& d = PlaceDestroyer(gm().row_col_DestoyerTemplate, 4, -2);
    Count(d);
    // The cross has one beam for its row and one for its column, both dark until a ball enters.
    ASSERT_EQ(d.line.size(), 2u);
    for (GameObject* l : d.line) EXPECT_FALSE(l->activeSelf());
    Refresh(d);
    EXPECT_TRUE(d.cells.empty());
    const Vec3 c = d.transform().position();
    ShootBall({c.x - gm().stepX, c.y}, {15.0f, 0.0f});
    ASSERT_TRUE(RunUntil([&] { return entries == 1; }, 1.0f));
    // Read straight after the frame of the entry, while the flash is still on. An empty list must
    // not cut the entry short before the beams and the events.
    for (GameObject* l : d.line) EXPECT_TRUE(l->activeSelf());
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(gm().bricksDestroyed, 0);
}

TEST_F(DestroyerTest, BeamsStayLitUntilATenthAfterTheLatestEntry) {
    Destroyer& d = PlaceDestroyer(gm().rowDestoyerTemplate, 3, -5);
    std::vector<double> entryTimes;
    // Entry times come from the game clock, the same clock that stamps the samples below, so the
    // two can be compared directly.
    d.OnCollision.Add([&](Destroyer*) { entryTimes.push_back(world.time().time); });
    const Vec3 c = d.transform().position();
    auto shoot = [&] {
        GameObject& b = ShootBall({c.x - gm().stepX, c.y}, {15.0f, 0.0f});
        return engine::Ref<GameObject>(b);
    };
    engine::Ref<GameObject> first = shoot();
    ASSERT_TRUE(RunUntil([&] { return entryTimes.size() == 1; }, 1.0f));
    // The first ball must be gone, so that the second recorded entry can only come from the second
    // ball.
    world.Destroy(*first.get());
    std::vector<std::pair<double, bool>> samples;
    auto sample = [&] { samples.emplace_back(world.time().time, d.line[0]->activeSelf()); };
    sample();
    engine::Ref<GameObject> second;
    bool shotSecond = false;
    while (world.time().time < entryTimes[0] + 0.4) {
        // The second ball leaves 0.03 s after the first entry and still has one cell to fly, which
        // puts its entry inside the first flash.
        if (!shotSecond && world.time().time >= entryTimes[0] + 0.03) {
            second = shoot();
            shotSecond = true;
        }
        Frames(1);
        if (entryTimes.size() == 2 && second) {
            if (GameObject* b = second.get()) world.Destroy(*b);
        }
        sample();
    }
    ASSERT_EQ(entryTimes.size(), 2u);
    const double gap = entryTimes[1] - entryTimes[0];
    EXPECT_GT(gap, 0.02);
    EXPECT_LT(gap, 0.1);  // the second entry came while the first flash was still lit
    const double frame = 1.0 / 60.0;
    for (const auto& [t, lit] : samples) {
        // With entries 0.06 s apart, the beams must be lit up to 0.16 s after the first and dark
        // from about 0.177 s. A switch-off still timed from the first entry would show as a dark
        // sample after 0.1 s. The one-frame gap between the two limits is left unchecked, because
        // the switch-off can only land on a frame.
        if (t < entryTimes[1] + 0.1 - 1e-6) {
            EXPECT_TRUE(lit) << "at " << t - entryTimes[0];
        } else if (t > entryTimes[1] + 0.1 + frame + 1e-6) {
            EXPECT_FALSE(lit) << "at " << t - entryTimes[0];
        }
    }
}

TEST_F(DestroyerTest, PulsesAndSwitchesOffAtTheFloor) {
    Destroyer& d = PlaceDestroyer(gm().columnDestoyerTemplate, 1, -2);
    ASSERT_NE(d.look, nullptr);
    const Vec3 triggerScale = d.transform().localScale();
    EXPECT_FLOAT_EQ(triggerScale.x, gm().stepX);
    float lo = 10.0f, hi = 0.0f;
    // 45 frames are 0.75 s of game time, long enough for the pulse to come near both of its ends.
    for (int i = 0; i < 45; ++i) {
        Frames(1);
        const float k = d.look->transform().localScale().x / d.startScale.x;
        lo = std::min(lo, k);
        hi = std::max(hi, k);
        // Only the pictures pulse: the trigger that balls enter keeps its size.
        EXPECT_EQ(d.transform().localScale(), triggerScale);
    }
    EXPECT_GE(lo, 0.9f - 1e-5f);
    EXPECT_LE(hi, 1.1f + 1e-5f);
    // The outer limits alone would also hold for a picture that never moves; these two prove that
    // it does.
    EXPECT_LT(lo, 0.92f);
    EXPECT_GT(hi, 1.08f);

    Count(d);
    const Vec3 p = d.transform().position();
    // Put at the bottom wall's height with no ball about, so whatever happens next comes from the
    // floor alone.
    d.transform().SetPosition({p.x, gm().bottomWall->transform().position().y, 0.0f});
    Frames(2);
    EXPECT_FALSE(d.gameObject().activeSelf());
    // Reaching the floor is not an entry: the destroyer is switched off without raising its event,
    // and the object goes on existing.
    EXPECT_EQ(entries, 0);
    EXPECT_TRUE(engine::Ref<GameObject>(d.gameObject()));
}

}  // namespace
}  // namespace boardtest
