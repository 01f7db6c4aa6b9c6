#include "tests/engine/render/render_fixture.h"

namespace engine::render::test {
namespace {

constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

TEST(RendererInit, RejectsEmptyCanvas) {
    Renderer r;
    EXPECT_FALSE(r.Init(nullptr, 0, 640));
}

TEST_F(OffscreenRenderer, OffscreenCanvasCoversTheWholeTarget) {
    EXPECT_EQ(renderer.CanvasRect(),
              (Rect{0.0f, 0.0f, static_cast<float>(kW), static_cast<float>(kH)}));
    renderer.BeginFrame(kClear);
    Finish();
    EXPECT_TRUE(InkAll().Empty());
}

TEST_F(OffscreenRenderer, RoundedSquareInTheMiddleIsRedWithRoundCorners) {
    renderer.BeginFrame(kClear);
    const Rect square{130.0f, 270.0f, 100.0f, 100.0f};
    renderer.DrawShapeUI(Shape::RoundedSquare, square, 0.0f, kRed);
    Finish();
    EXPECT_TRUE(IsRed(At(180, 320)));
    EXPECT_TRUE(IsRed(At(180, 271)));  // middle of the top edge reaches the rectangle
    EXPECT_TRUE(IsRed(At(131, 320)));
    EXPECT_TRUE(IsClear(At(130, 270)));  // the corner itself is rounded away
    for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}}) {
        EXPECT_TRUE(IsClear(At(x, y))) << x << "," << y;
    }
    const InkBounds ink = InkAll();
    EXPECT_EQ(ink.left, 130);
    EXPECT_EQ(ink.top, 270);
    EXPECT_EQ(ink.right, 229);
    EXPECT_EQ(ink.bottom, 369);
}

TEST_F(OffscreenRenderer, WorldViewHasYUpAndMapsOntoTheCanvas) {
    // 9 x 16 world units onto 360 x 640 pixels: 40 pixels per unit.
    renderer.SetView(View{Rect{0.0f, 0.0f, 9.0f, 16.0f}});
    EXPECT_EQ(renderer.WorldToCanvas(Vec2{1.0f, 15.0f}), (Vec2{40.0f, 40.0f}));
    EXPECT_EQ(renderer.CanvasToWorld(Vec2{40.0f, 40.0f}), (Vec2{1.0f, 15.0f}));
    renderer.BeginFrame(kClear);
    renderer.DrawShape(Shape::Circle, Vec2{1.0f, 15.0f}, Vec2{1.0f, 1.0f}, 0.0f, kRed);
    Finish();
    EXPECT_TRUE(IsRed(At(40, 40)));
    EXPECT_TRUE(IsClear(At(40, 600)));
    const InkBounds ink = InkAll();
    EXPECT_NEAR(ink.CenterX(), 40.0f, 1.0f);
    EXPECT_NEAR(ink.CenterY(), 40.0f, 1.0f);
    EXPECT_NEAR(ink.right - ink.left + 1, 40, 2);
}

TEST_F(OffscreenRenderer, ViewCanPanAndZoom) {
    renderer.SetView(View{Rect{10.0f, -4.0f, 4.5f, 8.0f}});  // 80 pixels per unit
    renderer.BeginFrame(kClear);
    renderer.DrawShape(Shape::Rect, Vec2{11.0f, -3.0f}, Vec2{0.5f, 0.5f}, 0.0f, kRed);
    Finish();
    const InkBounds ink = InkAll();
    EXPECT_NEAR(ink.CenterX(), 80.0f, 1.0f);
    EXPECT_NEAR(ink.CenterY(), 560.0f, 1.0f);
    EXPECT_NEAR(ink.right - ink.left + 1, 40, 1);
}

// The triangle fills the lower-left half; rotations are counter-clockwise as seen on screen,
// in both coordinate systems (the world one has y up, the canvas one y down).
struct TriangleCase {
    float rotation;
    int filledX,
        filledY;  // quadrant of the 100 px square that is filled: 0 = left/top, 1 = right/bottom
};

class TriangleOrientation : public OffscreenRenderer,
                            public ::testing::WithParamInterface<TriangleCase> {};

TEST_P(TriangleOrientation, FillsTheExpectedCornerInWorldAndCanvas) {
    const TriangleCase t = GetParam();
    renderer.SetView(View{Rect{0.0f, 0.0f, 360.0f, 640.0f}});  // one unit per pixel, y up
    renderer.BeginFrame(kClear);
    renderer.DrawShapeUI(Shape::Triangle, Rect{40.0f, 100.0f, 100.0f, 100.0f}, t.rotation, kRed);
    renderer.DrawShape(Shape::Triangle, Vec2{240.0f, 640.0f - 150.0f}, Vec2{100.0f, 100.0f},
                       t.rotation, kRed);
    Finish();
    for (int left : {40, 190}) {
        const int fx = left + (t.filledX ? 80 : 20), fy = 100 + (t.filledY ? 80 : 20);
        const int ex = left + (t.filledX ? 20 : 80), ey = 100 + (t.filledY ? 20 : 80);
        EXPECT_TRUE(IsRed(At(fx, fy))) << "rotation " << t.rotation << " square at " << left;
        EXPECT_TRUE(IsClear(At(ex, ey))) << "rotation " << t.rotation << " square at " << left;
    }
}

INSTANTIATE_TEST_SUITE_P(Rotations, TriangleOrientation,
                         ::testing::Values(TriangleCase{0.0f, 0, 1}, TriangleCase{90.0f, 1, 1},
                                           TriangleCase{180.0f, 1, 0}, TriangleCase{270.0f, 0, 0},
                                           TriangleCase{-90.0f, 0, 0}),
                         [](const ::testing::TestParamInfo<TriangleCase>& i) {
                             const int deg = static_cast<int>(i.param.rotation);
                             return (deg < 0 ? "Minus" : "") +
                                    std::to_string(deg < 0 ? -deg : deg) + "Degrees";
                         });

TEST_F(OffscreenRenderer, WideRoundedRectKeepsRoundCornersAndHasNoSeams) {
    renderer.BeginFrame(kClear);
    renderer.DrawShapeUI(Shape::RoundedRect, Rect{20.0f, 100.0f, 320.0f, 60.0f}, 0.0f, kRed);
    renderer.DrawShapeUI(Shape::Capsule, Rect{20.0f, 300.0f, 320.0f, 60.0f}, 0.0f, kRed);
    Finish();
    // Rows through the 9-slice seams (y 112 and 148) and the middle run end to end; the top
    // and bottom rows only between the corners (12 px in from each end).
    for (int x = 21; x < 339; ++x) {
        for (int y : {112, 130, 148}) ASSERT_TRUE(IsRed(At(x, y))) << x << "," << y;
        ASSERT_TRUE(IsRed(At(x, 330))) << x;
    }
    for (int x = 32; x < 328; ++x) {
        for (int y : {101, 158}) ASSERT_TRUE(IsRed(At(x, y))) << x << "," << y;
    }
    for (int y = 101; y < 159; ++y) ASSERT_TRUE(IsRed(At(180, y))) << y;
    // Corner radius is a fifth of the short side (12 px), the same at both ends.
    EXPECT_TRUE(IsClear(At(21, 101)));
    EXPECT_TRUE(IsClear(At(338, 158)));
    EXPECT_TRUE(IsRed(At(32, 101)));
    // The capsule's ends are half circles.
    EXPECT_TRUE(IsRed(At(21, 330)));
    EXPECT_TRUE(IsClear(At(26, 303)));
    EXPECT_TRUE(IsRed(At(50, 301)));
}

TEST_F(OffscreenRenderer, RotatedRoundedRectIsOnePieceAlongItsAxis) {
    renderer.BeginFrame(kClear);
    renderer.DrawShapeUI(Shape::RoundedRect, Rect{30.0f, 290.0f, 300.0f, 60.0f}, 30.0f, kRed);
    Finish();
    // Walk the long axis (counter-clockwise 30 degrees on screen: up and to the right) and a
    // line across it through a seam of the unrotated layout.
    const float c = std::cos(30.0f * kDegToRad), s = std::sin(30.0f * kDegToRad);
    for (float t = -130.0f; t <= 130.0f; t += 1.0f) {
        for (float across : {-17.0f, 0.0f, 17.0f}) {
            const int x = static_cast<int>(std::lround(180.0f + t * c + across * s));
            const int y = static_cast<int>(std::lround(320.0f - t * s + across * c));
            ASSERT_TRUE(IsRed(At(x, y))) << "t " << t << " across " << across;
        }
    }
    EXPECT_TRUE(
        IsClear(At(180 + static_cast<int>(130.0f * c), 320 + static_cast<int>(130.0f * s))));
}

TEST_F(OffscreenRenderer, AdditiveShapesAddTheirLight) {
    // Circles are textures; unrotated rectangles are fills: both add in glow mode.
    for (Shape shape : {Shape::Circle, Shape::Rect}) {
        renderer.BeginFrame(Hex(0x000000));
        renderer.SetAdditive(true);
        renderer.DrawShapeUI(shape, Rect{100.0f, 100.0f, 80.0f, 80.0f}, 0.0f, kRed);
        renderer.DrawShapeUI(shape, Rect{100.0f, 100.0f, 80.0f, 80.0f}, 0.0f, Hex(0x00FF00));
        renderer.SetAdditive(false);
        renderer.DrawShapeUI(shape, Rect{200.0f, 100.0f, 80.0f, 80.0f}, 0.0f, kRed);
        renderer.DrawShapeUI(shape, Rect{200.0f, 100.0f, 80.0f, 80.0f}, 0.0f, Hex(0x00FF00));
        Finish();
        const Rgb added = At(140, 140), covered = At(240, 140);
        EXPECT_GE(added.r, 250) << static_cast<int>(shape);
        EXPECT_GE(added.g, 250) << static_cast<int>(shape);
        EXPECT_LE(covered.r, 5) << static_cast<int>(shape);
        EXPECT_GE(covered.g, 250) << static_cast<int>(shape);
    }
}

TEST_F(OffscreenRenderer, GlowFadesOutwardsAndTransparentDrawsNothing) {
    renderer.BeginFrame(Hex(0x000000));
    renderer.SetAdditive(true);
    renderer.DrawShapeUI(Shape::SoftCircle, Rect{80.0f, 80.0f, 200.0f, 200.0f}, 0.0f,
                         Hex(0xFFFFFF));
    renderer.SetAdditive(false);
    renderer.DrawShapeUI(Shape::Rect, Rect{0.0f, 400.0f, 360.0f, 100.0f}, 0.0f,
                         kRed.WithAlpha(0.0f));
    Finish();
    const int centre = At(180, 180).r, mid = At(230, 180).r, rim = At(275, 180).r;
    EXPECT_GE(centre, 240);
    EXPECT_GT(centre, mid);
    EXPECT_GT(mid, rim);
    EXPECT_LE(rim, 10);
    EXPECT_EQ(At(180, 450).r, 0);
}

TEST_F(OffscreenRenderer, ColourAndAlphaTint) {
    renderer.BeginFrame(Hex(0x000000));
    renderer.DrawShapeUI(Shape::Rect, Rect{0.0f, 0.0f, 100.0f, 100.0f}, 0.0f, Hex(0x336699));
    renderer.DrawShapeUI(Shape::Rect, Rect{200.0f, 0.0f, 100.0f, 100.0f}, 0.0f,
                         Hex(0xFFFFFF, 0.5f));
    Finish();
    EXPECT_TRUE(Near(At(50, 50), Rgb{0x33, 0x66, 0x99}, 2));
    EXPECT_TRUE(Near(At(250, 50), Rgb{128, 128, 128}, 3));
}

// A texture keeps the tint it was last given, and a run of shapes in one colour sets it once.
// Every way of drawing that changes a texture's tint (another colour, glow, a rotated
// rounded shape's mesh, a batch of quads) must still leave the next shape its own colour.
TEST_F(OffscreenRenderer, EachShapeGetsItsOwnTintWhateverWasDrawnBefore) {
    constexpr Color kGreen = Hex(0x00FF00);
    constexpr Color kWhite = Hex(0xFFFFFF);
    struct Draw {
        Shape shape;
        Color colour;
        float rotation;
        bool glow;
    };
    // Batched, the unrotated circles queue and the next rotated one sends them first.
    const Draw draws[] = {
        {Shape::Circle, kRed, 0.0f, false},          {Shape::Circle, kRed, 0.0f, false},
        {Shape::Circle, kRed, 0.0f, true},           {Shape::Circle, kGreen, 0.0f, false},
        {Shape::RoundedSquare, kRed, 0.0f, false},   {Shape::RoundedSquare, kRed, 30.0f, false},
        {Shape::RoundedSquare, kRed, 0.0f, false},   {Shape::Circle, kRed, 45.0f, false},
        {Shape::Circle, kGreen, 0.0f, false},        {Shape::Circle, kRed, 45.0f, false},
        {Shape::Circle, kGreen, 0.0f, false},        {Shape::Circle, kWhite, 45.0f, false},
        {Shape::RoundedSquare, kGreen, 0.0f, false}, {Shape::Circle, kGreen, 45.0f, false},
    };
    for (const bool batched : {false, true}) {
        renderer.SetQuadBatching(batched);
        for (int frame = 0; frame < 2; ++frame) {  // tints outlast a frame
            renderer.BeginFrame(Hex(0x000000));
            for (std::size_t i = 0; i < std::size(draws); ++i) {
                const Draw& d = draws[i];
                renderer.SetAdditive(d.glow);
                const float x = 10.0f + 85.0f * static_cast<float>(i % 4);
                const float y = 10.0f + 85.0f * static_cast<float>(i / 4);
                renderer.DrawShapeUI(d.shape, Rect{x, y, 70.0f, 70.0f}, d.rotation, d.colour);
            }
            renderer.SetAdditive(false);
            Finish();
            for (std::size_t i = 0; i < std::size(draws); ++i) {
                const Color c = draws[i].colour;
                const Rgb want{static_cast<int>(c.r * 255.0f), static_cast<int>(c.g * 255.0f),
                               static_cast<int>(c.b * 255.0f)};
                const int x = 45 + 85 * static_cast<int>(i % 4);
                const int y = 45 + 85 * static_cast<int>(i / 4);
                const Rgb got = At(x, y);
                EXPECT_TRUE(Near(got, want, 10))
                    << "draw " << i << (batched ? " batched" : "") << ", frame " << frame << ": "
                    << got.r << "," << got.g << "," << got.b;
            }
        }
    }
    renderer.SetQuadBatching(false);
}

// A crowd of glowing balls among other shapes: batched into geometry calls (as a GPU draws
// them) it must look as drawn one copy at a time: the same order, tints and blending. The
// software renderer rasterises a few batched quads as triangles, a level or two off at an
// edge; a wrong order, tint or blend mode would be far off over whole shapes.
TEST_F(OffscreenRenderer, BatchedShapesDrawExactlyAsOneByOne) {
    auto draw = [&](bool batched) {
        renderer.SetQuadBatching(batched);
        renderer.BeginFrame(kClear);
        renderer.SetView(View{Rect{-2.8f, -5.0f, 5.6f, 10.0f}});
        for (int i = 0; i < 300; ++i) {
            const float x = -2.5f + 0.017f * static_cast<float>(i % 290);
            const float y = -4.5f + 0.03f * static_cast<float>(i);
            const Color c{0.3f + 0.002f * i, 0.9f, 1.0f - 0.003f * i, 1.0f};
            renderer.SetAdditive(true);
            renderer.DrawShape(Shape::SoftCircle, {x, y}, {0.5f, 0.5f}, 0.0f, c.WithAlpha(0.8f));
            renderer.SetAdditive(false);
            renderer.DrawShape(Shape::Circle, {x, y}, {0.16f, 0.16f}, 0.0f, c);
            if (i % 50 == 0) {  // other kinds of drawing in between break the runs
                renderer.DrawShape(Shape::RoundedSquare, {x, y + 0.2f}, {0.6f, 0.6f}, 0.0f, kRed);
                renderer.DrawShape(Shape::Triangle, {-x, y}, {0.6f, 0.6f}, 90.0f, kRed);
                renderer.DrawText("42", {x, y}, 0.3f, Color{1, 1, 1, 1});
            }
        }
        Finish();
        return pixels;
    };
    const std::vector<std::uint8_t> oneByOne = draw(false);
    const std::vector<std::uint8_t> batched = draw(true);
    ASSERT_EQ(batched.size(), oneByOne.size());
    std::size_t differing = 0;
    int most = 0;
    for (std::size_t i = 0; i < batched.size(); ++i) {
        differing += batched[i] != oneByOne[i];
        most = std::max(most, std::abs(batched[i] - oneByOne[i]));
    }
    EXPECT_LT(differing, batched.size() / 200);
    EXPECT_LE(most, 32);
    // Something was drawn at all.
    EXPECT_FALSE(InkAll().Empty());
}

}  // namespace
}  // namespace engine::render::test
