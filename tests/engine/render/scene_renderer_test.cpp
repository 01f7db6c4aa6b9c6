// The scene renderer against a real offscreen canvas of the game's size: a world drawn
// through the camera, sorted, glowing, and the user interface on top.
#include "engine/scene_renderer.h"

#include "engine/render_components.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/allocation_counter.h"  // the warm-frame test counts allocations

namespace engine::render::test {
namespace {

constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kFrame = 1.0f / 60.0f;

// Thresholds leave room for rounding at full intensity, yet a mix such as white or yellow still
// fails because its red is far above 10.
bool IsGreen(Rgb p) {
    return p.g >= 245 && p.r <= 10 && p.b <= 10;
}
bool IsBlue(Rgb p) {
    return p.b >= 245 && p.r <= 10 && p.g <= 10;
}

// Camera as the game sets it: ortho size 5 at the origin on a 720 x 1280 canvas, so one
// world unit is 128 pixels and the world point (0, 0) is the canvas point (360, 640).
class SceneRendererTest : public ::testing::Test {
  protected:
    static constexpr int kW = 720;
    static constexpr int kH = 1280;
    // Ortho size 5 is half the visible height, so 1280 px / 10 units = 128.
    static constexpr float kPixelsPerUnit = 128.0f;

    // A null window makes the renderer draw offscreen. If Init fails, the fatal assertion ends
    // SetUp and the test body doesn't run. Attach comes before any drawing or text measuring, and
    // Detach undoes it.
    void SetUp() override {
        ASSERT_TRUE(renderer.Init(nullptr, kW, kH));
        scene.clearColor = kClear;
        scene.Attach(world);
    }

    // Renders one frame of the world and reads it back into the shared buffer, overwriting the
    // previous frame. A test that compares two frames must therefore keep its bounds or colours
    // from the first before it calls this again.
    void Draw() {
        scene.DrawFrame(world);
        renderer.EndFrame();
        ASSERT_TRUE(renderer.ReadPixelsRGB(pixels, width, height));
        ASSERT_EQ(width, kW);
        ASSERT_EQ(height, kH);
    }
    // Unchecked: x and y must lie inside the last frame read back, so Draw has to run first.
    Rgb At(int x, int y) const { return PixelAt(pixels, width, x, y); }
    /// The canvas pixel of a world point.
    Rgb AtWorld(float x, float y) const {
        // World y points up and canvas y down, so y is subtracted: (2, 3) becomes (360 + 256, 640
        // - 384) = (616, 256). The casts drop any fraction.
        return At(static_cast<int>(360.0f + x * kPixelsPerUnit),
                  static_cast<int>(640.0f - y * kPixelsPerUnit));
    }
    /// Ink bounds in a canvas window.
    InkBounds Ink(int x0, int y0, int x1, int y1) const {
        // Ink means different from kClear, whatever scene.clearColor holds. A test that clears to
        // another colour has to probe single pixels instead, since its whole background would
        // count as ink.
        return InkIn(pixels, width, x0, y0, x1, y1);
    }

    // The position is local to the parent, or a world position when parent is null. The returned
    // object lets a test adjust the component afterwards, for example to make it additive.
    GameObject& Sprite(const char* name, Vec3 at, Shape shape, Color c, Vec2 size, int order = 0,
                       GameObject* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent);
        o.transform().SetLocalPosition(at);
        o.AddComponent<SpriteRenderer>(shape, c, size, order);
        return o;
    }
    GameObject& Canvas(int order) {
        GameObject& o = world.CreateObject("canvas");
        o.AddComponent<UICanvas>(order);
        return o;
    }

    // Declared before the scene, which is built from it. Members are destroyed in reverse order,
    // so the scene goes first, then the world, then the renderer.
    Renderer renderer;
    World world{1};
    SceneRenderer scene{renderer};
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

TEST_F(SceneRendererTest, SpritesLandWhereTheCameraSeesThem) {
    Sprite("centre", {0.0f, 0.0f, 0.0f}, Shape::Rect, kRed, {1.0f, 1.0f});
    Sprite("upper right", {2.0f, 3.0f, 0.0f}, Shape::Circle, kGreen, {0.5f, 0.5f});
    Draw();
    // The window holds only the centre square, which spans x 296 to 424 and y 576 to 704. The
    // circle at (616, 256) lies outside it and can't shift the bounds.
    const InkBounds centre = Ink(200, 500, 520, 780);
    EXPECT_NEAR(centre.CenterX(), 360.0f, 1.0f);
    EXPECT_NEAR(centre.CenterY(), 640.0f, 1.0f);
    // Both bounds are inclusive pixel indices, so the width needs the + 1.
    EXPECT_NEAR(centre.right - centre.left + 1, 128, 1);
    EXPECT_TRUE(IsRed(At(360, 640)));
    EXPECT_TRUE(IsGreen(AtWorld(2.0f, 3.0f)));
    // This is the circle's position mirrored through the origin, where it would appear if both
    // axes were flipped.
    EXPECT_TRUE(IsClear(AtWorld(-2.0f, -3.0f)));
    EXPECT_EQ(scene.lastWorldItems(), 2);
}

TEST_F(SceneRendererTest, ChildrenUseTheirWorldTransform) {
    // Parent at (1, 2), turned a quarter and doubled: the child's local (0.5, 0) lands at
    // (1, 3) and its 0.5 x 0.1 bar becomes 1 x 0.2, turned upright.
    GameObject& parent = world.CreateObject("parent");
    parent.transform().SetLocalPosition({1.0f, 2.0f, 0.0f});
    parent.transform().SetLocalRotation(90.0f);
    parent.transform().SetLocalScale({2.0f, 2.0f, 1.0f});
    Sprite("bar", {0.5f, 0.0f, 0.0f}, Shape::Rect, kRed, {0.5f, 0.1f}, 0, &parent);
    Draw();
    const InkBounds bar = Ink(0, 0, kW, kH);
    ASSERT_FALSE(bar.Empty());
    // The expected centre is (488, 256), with the bar 25.6 px wide and 128 px tall. Without the
    // parent's rotation the width and height would swap, and without its scale both would halve.
    EXPECT_NEAR(bar.CenterX(), 360.0f + 1.0f * kPixelsPerUnit, 1.5f);
    EXPECT_NEAR(bar.CenterY(), 640.0f - 3.0f * kPixelsPerUnit, 1.5f);
    EXPECT_NEAR(bar.right - bar.left + 1, 0.2f * kPixelsPerUnit, 2.0f);
    EXPECT_NEAR(bar.bottom - bar.top + 1, 1.0f * kPixelsPerUnit, 2.0f);
}

TEST_F(SceneRendererTest, SortingOrderDecidesWhatIsOnTopAndTiesKeepHierarchyOrder) {
    // Created top-first, but the lower order draws underneath.
    Sprite("top", {0.0f, 0.0f, 0.0f}, Shape::Rect, kRed, {1.0f, 1.0f}, 5);
    Sprite("bottom", {0.0f, 0.0f, 0.0f}, Shape::Rect, kGreen, {2.0f, 2.0f}, 1);
    // Equal orders: the later one (in creation, and a child after its parent) covers.
    GameObject& first = Sprite("first", {-2.0f, -3.0f, 0.0f}, Shape::Rect, kRed, {1.0f, 1.0f}, 3);
    // Local (0, 0) under first puts the child exactly on its parent at (-2, -3), so only the tie
    // rule decides which colour shows there.
    Sprite("child", {0.0f, 0.0f, 0.0f}, Shape::Rect, kBlue, {1.0f, 1.0f}, 3, &first);
    Sprite("second", {2.0f, -3.0f, 0.0f}, Shape::Rect, kBlue, {1.0f, 1.0f}, 3);
    Sprite("third", {2.0f, -3.0f, 0.0f}, Shape::Rect, kGreen, {1.0f, 1.0f}, 3);
    Draw();
    EXPECT_TRUE(IsRed(AtWorld(0.0f, 0.0f)));
    // At x = 0.8 the point is past the red square's half width of 0.5 but inside the green one's
    // 1.0, which shows that the lower sprite was drawn and not just hidden.
    EXPECT_TRUE(IsGreen(AtWorld(0.8f, 0.0f)));
    EXPECT_TRUE(IsBlue(AtWorld(-2.0f, -3.0f)));
    EXPECT_TRUE(IsGreen(AtWorld(2.0f, -3.0f)));
}

TEST_F(SceneRendererTest, InactiveObjectsAndDisabledSpritesAreNotDrawn) {
    GameObject& hidden = Sprite("hidden", {0.0f, 0.0f, 0.0f}, Shape::Rect, kRed, {1.0f, 1.0f});
    // Enabled itself and placed 1.5 units from its parent, so it would leave ink of its own if the
    // parent's inactive state didn't reach it.
    Sprite("child of hidden", {1.5f, 0.0f, 0.0f}, Shape::Rect, kRed, {1.0f, 1.0f}, 0, &hidden);
    hidden.SetActive(false);
    GameObject& off = Sprite("off", {0.0f, 3.0f, 0.0f}, Shape::Rect, kRed, {1.0f, 1.0f});
    off.GetComponent<SpriteRenderer>()->SetEnabled(false);
    GameObject& label = world.CreateObject("label");
    label.AddComponent<TextLabel>("9", 0.5f, kWhite).SetEnabled(false);
    Draw();
    EXPECT_TRUE(Ink(0, 0, kW, kH).Empty());
    // The count shows that skipped objects never become draw items, which an empty picture alone
    // wouldn't prove.
    EXPECT_EQ(scene.lastWorldItems(), 0);
}

TEST_F(SceneRendererTest, GlowsAddTheirLightAndCoveringSpritesDoNot) {
    GameObject& a = Sprite("glow red", {-1.0f, 0.0f, 0.0f}, Shape::Circle, kRed, {1.0f, 1.0f}, 1);
    GameObject& b =
        Sprite("glow green", {-1.0f, 0.0f, 0.0f}, Shape::Circle, kGreen, {1.0f, 1.0f}, 2);
    a.GetComponent<SpriteRenderer>()->additive = true;
    b.GetComponent<SpriteRenderer>()->additive = true;
    Sprite("red", {1.0f, 0.0f, 0.0f}, Shape::Circle, kRed, {1.0f, 1.0f}, 1);
    Sprite("green", {1.0f, 0.0f, 0.0f}, Shape::Circle, kGreen, {1.0f, 1.0f}, 2);
    // On black, each channel comes from the sprites alone. The overlapping glows sum to about
    // (255, 255, 0), while the ordinary pair shows just the upper green, (0, 255, 0).
    scene.clearColor = kBlack;
    Draw();
    const Rgb added = AtWorld(-1.0f, 0.0f), covered = AtWorld(1.0f, 0.0f);
    EXPECT_GE(added.r, 250);
    EXPECT_GE(added.g, 250);
    EXPECT_LE(covered.r, 5);
    EXPECT_GE(covered.g, 250);
}

TEST_F(SceneRendererTest, TextLabelsAreCentredOnTheirObjectAndScaleWithIt) {
    Sprite("brick", {0.0f, 0.0f, 0.0f}, Shape::RoundedSquare, kBlue, {1.0f, 1.0f}, 0);
    GameObject& number = world.CreateObject("number");
    number.AddComponent<TextLabel>("88", 0.4f, kWhite);
    GameObject& big = world.CreateObject("big");
    big.transform().SetLocalPosition({0.0f, 3.0f, 0.0f});
    big.transform().SetLocalScale({2.0f, 2.0f, 1.0f});
    big.AddComponent<TextLabel>("88", 0.4f, kWhite);
    Draw();
    // White ink on the blue brick, centred on the brick's centre.
    InkBounds ink;
    // Ink() would count the blue brick too, so this scans the brick's 128 px square for red of at
    // least 128. White text passes, while the brick with red 0 and the clear colour with red 0x14
    // don't.
    for (int y = 576; y < 704; ++y) {
        for (int x = 296; x < 424; ++x) {
            const Rgb p = At(x, y);
            if (p.r < 128) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.CenterX(), 360.0f, 2.0f);
    EXPECT_NEAR(ink.CenterY(), 640.0f, 2.0f);
    // Rows 0 to 399 hold only the big label, centred at y = 640 - 384 = 256. The brick starts at
    // row 576.
    const InkBounds bigInk = Ink(0, 0, kW, 400);
    ASSERT_FALSE(bigInk.Empty());
    EXPECT_NEAR(bigInk.CenterY(), 640.0f - 3.0f * kPixelsPerUnit, 2.0f);
    // Same text and size, but the object's scale of 2 should double the ink width. The tolerance
    // allows for soft glyph edges in both measurements.
    EXPECT_NEAR(static_cast<float>(bigInk.right - bigInk.left),
                2.0f * static_cast<float>(ink.right - ink.left), 4.0f);
}

TEST_F(SceneRendererTest, UserInterfaceDrawsOverTheWorldInCanvasOrder) {
    // 5.625 x 10 units is 720 x 1280 px, the full canvas. Even order 1000 must stay beneath the
    // canvas of order 0, because sprite orders and canvas orders are never compared with each
    // other.
    Sprite("world on top order", {0.0f, 0.0f, 0.0f}, Shape::Rect, kRed, {5.625f, 10.0f}, 1000);
    // Created first but sorted above the other canvas.
    GameObject& high = Canvas(5);
    GameObject& panel = world.CreateObject("panel", &high);
    panel.AddComponent<UIImage>(Rect{100.0f, 100.0f, 200.0f, 200.0f}, Shape::Rect, kBlue);
    GameObject& low = Canvas(0);
    GameObject& under = world.CreateObject("under", &low);
    under.AddComponent<UIImage>(Rect{200.0f, 200.0f, 200.0f, 200.0f}, Shape::Rect, kGreen);
    // A child element is placed relative to its parent element.
    GameObject& nested = world.CreateObject("nested", &under);
    // Its parent starts at (200, 200), so this square covers 350 to 390 on both axes and the probe
    // at (370, 370) hits its middle. Without the parent's offset it would sit at 150 to 190, under
    // the blue panel.
    nested.AddComponent<UIImage>(Rect{150.0f, 150.0f, 40.0f, 40.0f}, Shape::Rect, kWhite);
    Draw();
    EXPECT_TRUE(IsRed(At(600, 1000)));  // the world shows where no widget is
    EXPECT_TRUE(IsBlue(At(250, 250)));  // the higher canvas covers the lower
    EXPECT_TRUE(IsGreen(At(320, 320)));
    EXPECT_TRUE(Near(At(370, 370), Rgb{255, 255, 255}, 2));
    // Counts the three images; the canvas objects carry no drawable of their own.
    EXPECT_EQ(scene.lastUIItems(), 3);
}

TEST_F(SceneRendererTest, ImagesFillFromTheLeft) {
    GameObject& canvas = Canvas(0);
    GameObject& bar = world.CreateObject("bar", &canvas);
    auto& image =
        bar.AddComponent<UIImage>(Rect{100.0f, 600.0f, 400.0f, 40.0f}, Shape::RoundedRect, kGreen);
    // A quarter of 400 px is 100 px, so the fill covers pixels 100 to 199. The field is changed
    // directly between the draws below and each new value shows in the next frame.
    image.fillAmount = 0.25f;
    Draw();
    const InkBounds ink = Ink(0, 0, kW, kH);
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.left, 100, 1);
    EXPECT_NEAR(ink.right, 199, 1);
    EXPECT_TRUE(IsGreen(At(150, 620)));
    // An empty bar must leave no ink at all, not even a sliver of its rounded end.
    image.fillAmount = 0.0f;
    Draw();
    EXPECT_TRUE(Ink(0, 0, kW, kH).Empty());
    image.fillAmount = 1.0f;
    Draw();
    EXPECT_NEAR(Ink(0, 0, kW, kH).right, 499, 1);
}

TEST_F(SceneRendererTest, UiTextIsAlignedInItsRect) {
    GameObject& canvas = Canvas(0);
    GameObject& left = world.CreateObject("left", &canvas);
    left.AddComponent<UIText>(Rect{50.0f, 100.0f, 600.0f, 80.0f}, "SCORE", 48.0f, kWhite,
                              engine::Align::Left);
    GameObject& right = world.CreateObject("right", &canvas);
    right.AddComponent<UIText>(Rect{50.0f, 300.0f, 600.0f, 80.0f}, "SCORE", 48.0f, kWhite,
                               engine::Align::Right);
    Draw();
    // Each band matches one text's rectangle, which keeps the two measurements apart.
    const InkBounds l = Ink(0, 100, kW, 180), r = Ink(0, 300, kW, 380);
    ASSERT_FALSE(l.Empty());
    ASSERT_FALSE(r.Empty());
    // Glyphs have some blank space at their sides, so the ink may start or end a few pixels from
    // the rectangle's edges at 50 and 650. Vertically the text is centred: 100 + 80 / 2 = 140.
    EXPECT_NEAR(l.left, 50, 6);
    EXPECT_NEAR(r.right, 650, 6);
    EXPECT_NEAR(l.CenterY(), 140.0f, 3.0f);
}

TEST_F(SceneRendererTest, HeldButtonLooksPressedUntilReleased) {
    GameObject& canvas = Canvas(0);
    GameObject& button = world.CreateObject("button", &canvas);
    button.AddComponent<UIButton>(Rect{200.0f, 500.0f, 320.0f, 120.0f});
    // The button's own image shares its object, so it takes the same rectangle.
    button.AddComponent<UIImage>(Rect{200.0f, 500.0f, 320.0f, 120.0f}, Shape::Rect, kWhite);
    GameObject& label = world.CreateObject("label", &button);
    // Placed relative to the button, so (0, 0) with the same size covers it exactly. Black
    // lettering differs from the clear colour and counts as ink, but it lies inside the white
    // image and doesn't widen the bounds.
    label.AddComponent<UIText>(Rect{0.0f, 0.0f, 320.0f, 120.0f}, "PLAY", 60.0f, kBlack);
    Draw();
    const InkBounds up = Ink(0, 0, kW, kH);
    EXPECT_EQ(up.left, 200);
    EXPECT_EQ(up.right, 519);
    // Taken near a corner, clear of the lettering.
    const Rgb upColour = At(205, 505);

    // The point is the button's centre, (200 + 160, 500 + 60). Queued input is handled in
    // RunFrame, so the order is queue, run, draw; drawing straight after queuing would still show
    // the old state.
    world.input().QueuePress(Vec2{360.0f, 560.0f});
    world.RunFrame(kFrame);
    Draw();
    const InkBounds held = Ink(0, 0, kW, kH);
    EXPECT_GT(held.left, up.left + 4);  // shrunk about the centre
    EXPECT_LT(held.right, up.right - 4);
    EXPECT_NEAR(held.CenterX(), up.CenterX(), 1.0f);
    // Probed at the middle of the top edge, 15 px down: above the lettering and still inside the
    // shrunken button. The corner pixel used for upColour may now lie outside it.
    EXPECT_LT(At(360, 515).r, upColour.r - 20);  // darker

    world.input().QueueRelease(Vec2{360.0f, 560.0f});
    world.RunFrame(kFrame);
    Draw();
    // One frame after the release the button is back at full size, with no leftover shrink.
    EXPECT_EQ(Ink(0, 0, kW, kH).left, 200);
}

TEST_F(SceneRendererTest, PreferredWidthMeasuresWithTheRenderersFont) {
    GameObject& canvas = Canvas(0);
    GameObject& o = world.CreateObject("text", &canvas);
    auto& text =
        o.AddComponent<UIText>(Rect{0.0f, 0.0f, 100.0f, 40.0f}, "Best 1250", 32.0f, kWhite);
    // The text component has no renderer of its own and measures through the world's measureText
    // hook. Equality with the renderer's own result shows that layout and drawing agree on the
    // width.
    EXPECT_FLOAT_EQ(text.PreferredWidth(), renderer.MeasureTextUI("Best 1250", 32.0f, true));
    scene.Detach();
    // Once detached, the world must not keep a callback that leads to the renderer.
    EXPECT_FALSE(static_cast<bool>(world.ui().measureText));
}

TEST_F(SceneRendererTest, WarmFramesAllocateNothing) {
    // Alternating shapes and three sorting orders spread over 60 bricks, each with a text child,
    // give sorting and drawing real work in the measured frame.
    for (int i = 0; i < 60; ++i) {
        GameObject& brick =
            Sprite("brick", {-2.5f + 0.09f * static_cast<float>(i), 1.0f, 0.0f},
                   i % 2 ? Shape::RoundedSquare : Shape::Triangle, kBlue, {0.5f, 0.5f}, i % 3);
        GameObject& number = world.CreateObject("number", &brick);
        number.AddComponent<TextLabel>("12", 0.3f, kWhite);
    }
    Sprite("glow", {0.0f, -3.0f, 0.0f}, Shape::SoftCircle, kGreen, {2.0f, 2.0f})
        .GetComponent<SpriteRenderer>()
        ->additive = true;
    GameObject& canvas = Canvas(0);
    GameObject& bar = world.CreateObject("bar", &canvas);
    bar.AddComponent<UIImage>(Rect{0.0f, 0.0f, 720.0f, 100.0f}, Shape::RoundedRect, kRed)
        .fillAmount = 0.6f;
    GameObject& text = world.CreateObject("score", &canvas);
    text.AddComponent<UIText>(Rect{0.0f, 0.0f, 720.0f, 100.0f}, "Score 1250", 40.0f, kWhite);
    GameObject& top = Canvas(3);
    GameObject& button = world.CreateObject("button", &top);
    button.AddComponent<UIButton>(Rect{100.0f, 1100.0f, 200.0f, 80.0f});
    button.AddComponent<UIImage>(Rect{100.0f, 1100.0f, 200.0f, 80.0f}, Shape::Capsule, kWhite);

    // Kept outside the lambda so its storage is reused. A buffer created inside would allocate in
    // each frame and spoil the count.
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    auto frame = [&] {
        scene.DrawFrame(world);
        renderer.EndFrame();
        renderer.ReadPixelsRGB(rgb, w, h);
    };
    // Two warm-up frames let buffers and caches reach their working size, so their first-use
    // allocations fall before the count starts.
    frame();
    frame();
    // The counter is a running total, so only the difference across the third frame matters. Keep
    // other work out from between the two readings.
    const long long before = alloccount::Count();
    frame();
    EXPECT_EQ(alloccount::Count() - before, 0);
}

}  // namespace
}  // namespace engine::render::test
