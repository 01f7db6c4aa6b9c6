/*
 * Draws text with the renderer and judges the result by the pixels it leaves. The drawing tests
 * that read pixels share one order: BeginFrame clears, the draw calls follow, Finish completes the
 * picture, and InkAll gives the bounds of what differs from an empty frame. Those bounds are then
 * compared with the box, side or point that was asked for. The measuring test draws nothing and
 * compares widths with each other, and the last test counts textures instead of reading pixels.
 */
#include "tests/engine/render/render_fixture.h"

namespace engine::render::test {
namespace {

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

TEST_F(OffscreenRenderer, CentredNumberLandsInTheMiddleOfItsBox) {
    const Rect box{100.0f, 300.0f, 160.0f, 60.0f};
    renderer.BeginFrame(kClear);
    renderer.DrawTextUI("128", box, 40.0f, kWhite, Align::Center);
    Finish();
    const InkBounds ink = InkAll();
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 100);
    // Ink bounds are inclusive pixel indices: a box from 100 that is 160 wide ends at pixel 259,
    // and one from 300 that is 60 tall ends at 359.
    EXPECT_LE(ink.right, 259);
    EXPECT_GE(ink.top, 300);
    EXPECT_LE(ink.bottom, 359);
    // Digits are centred on their own height, not on the line box with its descender.
    EXPECT_NEAR(ink.CenterX(), 180.0f, 2.0f);
    EXPECT_NEAR(ink.CenterY(), 330.0f, 2.0f);
    // A 40 px font has digits about 29 px tall (cap height 0.73 em).
    EXPECT_NEAR(ink.bottom - ink.top + 1, 29, 3);
    // Bold white text reaches full white somewhere: the atlas is crisp, not smeared.
    int brightest = 0;
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x) brightest = std::max(brightest, At(x, y).g);
    EXPECT_GE(brightest, 250);
}

// Only the aligned side can be predicted without knowing the text's width, so each case checks one
// edge and turns the other off.
struct AlignCase {
    Align align;
    int expectedLeft, expectedRight;  // -1: not checked
};

class TextAlignment : public OffscreenRenderer, public ::testing::WithParamInterface<AlignCase> {};

// The box spans x 40 to 320 and the bearing is 0.08 * 32, about 2.6 px. Ink therefore starts near
// 43 on the left, or has its last pixel near 316 on the right.
TEST_P(TextAlignment, InkHugsTheAlignedSide) {
    const AlignCase c = GetParam();
    renderer.BeginFrame(kClear);
    renderer.DrawTextUI("HH", Rect{40.0f, 100.0f, 280.0f, 50.0f}, 32.0f, kWhite, c.align);
    Finish();
    const InkBounds ink = InkAll();
    ASSERT_FALSE(ink.Empty());
    // 'H' has a side bearing of about 0.08 em.
    if (c.expectedLeft >= 0) {
        EXPECT_NEAR(ink.left, c.expectedLeft, 4);
    }
    if (c.expectedRight >= 0) {
        EXPECT_NEAR(ink.right, c.expectedRight, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, TextAlignment,
                         ::testing::Values(AlignCase{Align::Left, 43, -1},
                                           AlignCase{Align::Right, -1, 316}),
                         [](const ::testing::TestParamInfo<AlignCase>& i) {
                             // Whatever is not Left is named Right, so a third alignment needs a
                             // branch of its own: gtest requires distinct names within a suite.
                             return std::string(i.param.align == Align::Left ? "Left" : "Right");
                         });

// One digit is over 10 px wide at size 32, so seven at size 40 need more than 87 px and cannot fit
// the 60 px box unscaled.
TEST_F(OffscreenRenderer, TooWideTextShrinksIntoItsBox) {
    const Rect box{150.0f, 200.0f, 60.0f, 40.0f};
    renderer.BeginFrame(kClear);
    renderer.DrawTextUI("1234567", box, 40.0f, kWhite, Align::Center);
    Finish();
    const InkBounds ink = InkAll();
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 150);
    EXPECT_LE(ink.right, 209);
    // Guards against shrinking too far: the text must still use most of the 60 px.
    EXPECT_GT(ink.right - ink.left, 45);
}

TEST_F(OffscreenRenderer, WorldTextIsCentredOnItsPoint) {
    // Nine units across a 360 px canvas make 40 px per unit. World y points up and canvas y down,
    // so the point (2, 12) lands at (2 * 40, (16 - 12) * 40).
    renderer.SetView(View{Rect{0.0f, 0.0f, 9.0f, 16.0f}});
    renderer.BeginFrame(kClear);
    renderer.DrawText("77", Vec2{2.0f, 12.0f}, 0.5f, kWhite);  // canvas (80, 160), 20 px font
    Finish();
    const InkBounds ink = InkAll();
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.CenterX(), 80.0f, 1.5f);
    EXPECT_NEAR(ink.CenterY(), 160.0f, 1.5f);
}

TEST_F(OffscreenRenderer, MeasureGrowsWithLengthAndSize) {
    const float one = renderer.MeasureTextUI("1", 32.0f);
    const float two = renderer.MeasureTextUI("12", 32.0f);
    const float words = renderer.MeasureTextUI("12 bricks left", 32.0f);
    EXPECT_GT(one, 10.0f);
    EXPECT_NEAR(two, 2.0f * one, 1.0f);  // digits share one advance
    EXPECT_GT(words, two * 4.0f);
    EXPECT_NEAR(renderer.MeasureTextUI("Hello", 64.0f),
                2.0f * renderer.MeasureTextUI("Hello", 32.0f), 4.0f);
    EXPECT_GT(renderer.MeasureTextUI("Hello", 32.0f, true),
              renderer.MeasureTextUI("Hello", 32.0f, false));
    EXPECT_EQ(renderer.MeasureTextUI("", 32.0f), 0.0f);
}

TEST_F(OffscreenRenderer, UnprintableCharactersStillAdvance) {
    // A tab has no glyph of its own and must take the width of a question mark, so text with stray
    // characters keeps its layout.
    EXPECT_EQ(renderer.MeasureTextUI("a\tb", 24.0f), renderer.MeasureTextUI("a?b", 24.0f));
    renderer.BeginFrame(kClear);
    // Two bytes beyond ASCII and a newline: none is a printable ASCII character, yet the string
    // must leave ink.
    renderer.DrawTextUI("\xC3\xA9\n", Rect{0.0f, 0.0f, 360.0f, 100.0f}, 24.0f, kWhite,
                        Align::Center);
    Finish();
    EXPECT_FALSE(InkAll().Empty());
}

TEST_F(OffscreenRenderer, WarmFramesCreateNoTextures) {
    auto frame = [&] {
        renderer.BeginFrame(kClear);
        renderer.DrawTextUI("Score 1250", Rect{0.0f, 0.0f, 360.0f, 60.0f}, 30.0f, kWhite,
                            Align::Center);
        renderer.DrawTextUI("Score 1250", Rect{0.0f, 80.0f, 360.0f, 60.0f}, 30.0f, kWhite,
                            Align::Center);
        renderer.DrawText("42", Vec2{100.0f, 300.0f}, 18.0f, kWhite, false);
        // The cast relies on the shapes being numbered from 0 without gaps up to kShapeCount.
        for (int s = 0; s < kShapeCount; ++s) {
            renderer.DrawShapeUI(static_cast<Shape>(s),
                                 Rect{10.0f + 30.0f * static_cast<float>(s), 400.0f, 28.0f, 40.0f},
                                 static_cast<float>(s * 10), kWhite);
        }
        renderer.EndFrame();
    };
    // Start-up makes only the solid texture: masks and atlases come as first drawn.
    const int atStart = renderer.TexturesCreated();
    EXPECT_EQ(atStart, 1);
    frame();
    const int afterFirst = renderer.TexturesCreated();
    EXPECT_GT(afterFirst, atStart + 2);  // an atlas per font and size, and the masks drawn
    frame();
    // The second frame repeats the first exactly, so any growth here would mean textures are made
    // again for content already drawn.
    EXPECT_EQ(renderer.TexturesCreated(), afterFirst);
}

}  // namespace
}  // namespace engine::render::test
