// Bricks: colour bands, the number label, hits down to zero, the punch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "tests/board/board_fixture.h"

namespace boardtest {
namespace {

using engine::Color;

void ExpectColor(Color got, Color want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-6f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-6f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-6f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-6f) << what;
}

class CellTest : public BoardTest {};

TEST_F(CellTest, ColourBandsAndTheirBoundaries) {
    const std::vector<Color> p = {
        {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.5f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 0.5f}};
    struct Case {
        int count;
        Color want;
    };
    const Case cases[] = {
        {-3, p[0]},  // below zero: the first colour
        {0, p[0]},   // the start of the first band
        {9, engine::Lerp(p[0], p[1], 0.9f)},
        {10, p[1]},  // a band boundary is exactly the next colour
        {15, engine::Lerp(p[1], p[2], 0.5f)},
        {19, engine::Lerp(p[1], p[2], 0.9f)},
        {20, p[2]},  // from the last boundary on: the last colour
        {57, p[2]},
    };
    Cell& cell = PlaceBrick(0, -1, 1);
    for (const Case& c : cases) {
        cell._count = c.count;
        cell.SetColors(p, 10);
        ExpectColor(cell.Color(), c.want, "count " + std::to_string(c.count));
    }
}

TEST_F(CellTest, OneColourPaletteColoursEveryNumber) {
    const std::vector<Color> p = {{0.2f, 0.4f, 0.6f, 1.0f}};
    Cell& cell = PlaceBrick(1, -1, 1);
    for (int n : {-1, 0, 1, 10, 999}) {
        cell._count = n;
        cell.SetColors(p, 10);
        ExpectColor(cell.Color(), p[0], std::to_string(n));
    }
}

TEST_F(CellTest, SetCountWritesOnlyTheLabelCountWritesBoth) {
    Cell& cell = PlaceBrick(2, -1, 4);
    cell.SetCount(12);
    EXPECT_EQ(cell.number->text, "12");
    EXPECT_EQ(cell._count, 4);
    cell.Count(7);
    EXPECT_EQ(cell.number->text, "7");
    EXPECT_EQ(cell.Count(), 7);
    EXPECT_EQ(cell._count, 7);
}

TEST_F(CellTest, LongNumbersShrinkToStayInsideTheirBrick) {
    engine::render::Renderer font;  // measures with the game's own font
    if (!font.Init(nullptr, 64, 64)) GTEST_SKIP() << "no font to measure with";
    // Widest label a brick holds, in its own units: a square's inner part, and a triangle
    // at its label's height (the slope comes close above the centroid).
    struct Case {
        std::size_t templateIndex;
        float room;
    };
    const Case shapes[] = {{0, 0.8f}, {1, 0.5f}, {2, 0.5f}, {3, 0.5f}, {4, 0.5f}};
    for (const Case& shape : shapes) {
        Cell& cell = PlaceBrick(1, -1, 1, shape.templateIndex);
        const float base = cell.number->height;
        for (int count : {7, 42, 99, 114, 999, 1234}) {
            cell.Count(count);
            const std::string& text = cell.number->text;
            const float width = font.MeasureTextUI(text, cell.number->height * 100.0f) / 100.0f;
            EXPECT_LE(width, shape.room) << cell.gameObject().name() << " " << text;
            if (count < 100) {
                EXPECT_FLOAT_EQ(cell.number->height, base) << text;
            }
        }
        cell.Count(100);
        cell.BallHit();  // down to two digits: full size again
        EXPECT_EQ(cell.number->text, "99");
        EXPECT_FLOAT_EQ(cell.number->height, base);
    }
}

TEST_F(CellTest, HitLowersNumberAndRecolours) {
    Cell& cell = PlaceBrick(3, -2, 11);
    cell.BallHit();
    EXPECT_EQ(cell._count, 10);
    EXPECT_EQ(cell.number->text, "10");
    ExpectColor(cell.Color(), gm().cellColors[1], "10 is the second colour");
    Frames(1);
    EXPECT_NE(engine::Ref<Cell>(cell).get(), nullptr);
}

TEST_F(CellTest, LastHitReportsOnceAndRemovesTheBrick) {
    Cell& cell = PlaceBrick(3, -2, 1);
    engine::Ref<GameObject> ref(cell.gameObject());
    std::vector<Ferrowind::Glimra::IHitableByBall*> senders;
    cell.AddOnDestroyedByBall([&](Ferrowind::Glimra::IHitableByBall* s) {
        senders.push_back(s);
        EXPECT_FALSE(s == nullptr);
    });
    const int destroyedBefore = gm().bricksDestroyed;
    cell.BallHit();
    EXPECT_EQ(cell.number->text, "0");
    ExpectColor(cell.Color(), gm().cellColors[0], "zero");
    // A second hit in the same frame (another ball, a sweep) neither counts nor reports.
    cell.BallHit();
    cell.BallHit();
    EXPECT_EQ(cell._count, 0);
    EXPECT_EQ(cell.number->text, "0");
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], static_cast<Ferrowind::Glimra::IHitableByBall*>(&cell));
    EXPECT_EQ(gm().bricksDestroyed, destroyedBefore + 1);
    EXPECT_FALSE(InCells(cell.gameObject()));
    EXPECT_TRUE(ref);  // still there until the frame ends
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(CellTest, TwoBallsInOneStepBreakAOneBrickOnce) {
    Cell& cell = PlaceBrick(3, -3, 1);
    int reports = 0;
    cell.AddOnDestroyedByBall([&](Ferrowind::Glimra::IHitableByBall*) { ++reports; });
    engine::Ref<GameObject> ref(cell.gameObject());
    const Vec2 c = WorldCell(3, -3);
    const float below = gm().stepX * 1.2f;
    LaunchRealBall({c.x - 0.15f, c.y - below}, {0.0f, 1.0f});
    LaunchRealBall({c.x + 0.15f, c.y - below}, {0.0f, 1.0f});
    ASSERT_TRUE(RunUntil([&] { return !ref; }, 2.0f));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(gm().bricksDestroyed, 1);
}

TEST_F(CellTest, BrickWithoutHandlersIsStillRemoved) {
    GameObject& o = world.Instantiate(gm().brickTemplates[0], gm().gridContainer);
    Cell& cell = *o.GetComponent<Cell>();
    cell._count = 1;
    engine::Ref<GameObject> ref(o);
    cell.BallHit();
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(CellTest, PunchShrinksTheSpriteAndEndsAtItsStartScale) {
    Cell& cell = PlaceBrick(4, -2, 9);
    engine::Transform& sprite = cell.spriteRenderer->transform();
    const Vec3 start = cell.startScale;
    EXPECT_EQ(sprite.localScale(), start);
    EXPECT_NE(&sprite, &cell.transform());  // the root keeps the generator's scale

    cell.BallHit();
    float smallest = sprite.localScale().x;
    // A second hit 0.03 s later overlaps the first punch.
    Frames(2);
    smallest = std::min(smallest, sprite.localScale().x);
    cell.BallHit();
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        smallest = std::min(smallest, sprite.localScale().x);
    }
    EXPECT_LT(smallest, start.x * 0.97f);
    EXPECT_GE(smallest, start.x * 0.9f - 1e-6f);
    EXPECT_EQ(sprite.localScale(), start);
}

}  // namespace
}  // namespace boardtest
