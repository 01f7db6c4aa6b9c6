/*
 * Tests the game clock, the random generator, pointer and back-key input, the camera's mapping and
 * a UI button. Input is queued first and becomes visible only when a frame begins: the input tests
 * call BeginFrame themselves, while the UI tests queue into the world's input and let RunFrame
 * pick it up. The clock tests drive whole worlds, whereas the random and camera tests need none.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/random.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/test_helpers.h"

using namespace engine;
using enginetest::kFrame;

namespace {

TEST(GameTime, FixedStepsFollowScaledTimeAndStopAtZeroScale) {
    std::vector<std::string> log;
    World w;
    auto& r = w.CreateObject("r").AddComponent<enginetest::Recorder>(&log);
    w.RunFrame(kFrame);  // start
    // Drops the steps of the start-up frame, so that only the next second is counted.
    r.fixedUpdates = 0;
    w.RunFor(1.0f);
    // One second holds 120 fixed steps, two per 60 Hz frame; the slack of one allows for a
    // fraction of a step carried over.
    EXPECT_NEAR(r.fixedUpdates, 120, 1);
    w.time().timeScale = 0.0f;
    int before = r.fixedUpdates;
    int updatesBefore = r.updates;
    w.RunFor(1.0f);
    EXPECT_EQ(r.fixedUpdates, before);
    EXPECT_GT(r.updates, updatesBefore);  // frames go on, game time does not
    EXPECT_EQ(w.time().deltaTime, 0.0f);
}

TEST(GameTime, LongStallIsClamped) {
    World w;
    w.RunFrame(5.0f);
    EXPECT_FLOAT_EQ(w.time().deltaTime, GameTime::kMaxDeltaTime);
}

TEST(Random, SameSeedSameSequence) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        float x = a.Range(0.0f, 1.0f);
        EXPECT_EQ(x, b.Range(0.0f, 1.0f));
        // The |= does not short-circuit, so c is drawn from on every pass and stays level with a
        // even after a difference is found.
        differs |= x != c.Range(0.0f, 1.0f);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, IntegerRangeExcludesUpperEndAndEmptyYieldsLower) {
    Random r(3);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(r.Range(1, 4));
    // With a thousand draws over three values, a missing value would mean a broken range rather
    // than bad luck, and the fixed seed makes the outcome repeatable.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(r.Range(1, 1), 1);
    EXPECT_EQ(r.Range(5, 2), 5);  // inverted: the lower end
}

TEST(Random, FloatRangeReachesBothEnds) {
    Random r(11);
    float lo = 1.0f, hi = 0.0f;
    // Evenly spread draws put about 2000000 * 1e-5 = 20 values within 1e-5 of each end, enough for
    // both bounds below to be met.
    for (int i = 0; i < 2000000; ++i) {
        float v = r.Range(0.0f, 1.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 1e-5f);
    EXPECT_GT(hi, 1.0f - 1e-5f);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(Input, TapInOneFrameIsSeenAsPressThenRelease) {
    Input in;
    in.QueuePress({10, 10});
    in.QueueRelease({10, 10});
    // Only the press is delivered here; the release waits for the next BeginFrame. If both were
    // applied at once, code that polls once per frame could miss the tap.
    in.BeginFrame();
    EXPECT_TRUE(in.pointerDownThisFrame());
    EXPECT_FALSE(in.pointerUpThisFrame());
    EXPECT_EQ(in.touchCount(), 1);
    in.BeginFrame();
    EXPECT_TRUE(in.pointerUpThisFrame());
    EXPECT_EQ(in.touchCount(), 1);  // a touch released this frame still counts
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, MovesFollowTheHeldPointerAndBackKeyLastsOneFrame) {
    Input in;
    in.QueuePress({0, 0});
    in.BeginFrame();
    in.QueueMove({5, 6});
    in.QueueMove({7, 8});
    in.QueueBackKey();
    in.BeginFrame();
    EXPECT_TRUE(in.pointerHeld());
    // Both moves arrive in the same frame, and the last one decides the position.
    EXPECT_EQ(in.pointerPosition(), (Vec2{7, 8}));
    EXPECT_TRUE(in.backKeyDown());
    in.BeginFrame();
    EXPECT_FALSE(in.backKeyDown());
}

// One press of the back key acts once: an overlay that takes it leaves nothing for the
// screen beneath, and the next press is there to take again.
TEST(Input, BackKeyIsTakenByOneReaderPerPress) {
    Input in;
    EXPECT_FALSE(in.TakeBackKey());
    in.QueueBackKey();
    in.BeginFrame();
    EXPECT_TRUE(in.TakeBackKey());
    EXPECT_FALSE(in.TakeBackKey());
    EXPECT_TRUE(in.backKeyDown());  // still seen as pressed, only not free
    in.BeginFrame();
    // The key was not pressed again, so a new frame alone does not make it free to take.
    EXPECT_FALSE(in.TakeBackKey());
    in.QueueBackKey();
    in.BeginFrame();
    EXPECT_TRUE(in.TakeBackKey());
}

TEST(Camera, ScreenToWorldRoundTripsAndMatchesTheVisibleRect) {
    Camera cam;
    cam.orthographicSize = 5.0f;
    Rect r = cam.WorldRect();
    // orthographicSize is half the visible height, so 5 gives 10 units. The width follows from a
    // 9:16 screen: 10 * 9 / 16 = 5.625.
    EXPECT_FLOAT_EQ(r.height, 10.0f);
    EXPECT_FLOAT_EQ(r.width, 5.625f);
    // Screen y runs down and world y up, so the screen's origin is the left edge at the greatest
    // world y.
    Vec3 topLeft = cam.ScreenToWorldPoint({0, 0});
    EXPECT_FLOAT_EQ(topLeft.x, r.xMin());
    EXPECT_FLOAT_EQ(topLeft.y, r.yMax());
    Vec2 s = cam.WorldToScreenPoint({1.0f, -2.0f, 0.0f});
    Vec3 back = cam.ScreenToWorldPoint(s);
    EXPECT_NEAR(back.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back.y, -2.0f, 1e-5f);
}

// A canvas with one button covering x 100 to 300 and y 100 to 180, plus a count of its clicks. The
// world comes first because the canvas is created from it.
struct UiFixture : ::testing::Test {
    World w;
    GameObject& canvas = w.CreateObject("canvas");
    UIButton* button = nullptr;
    int clicks = 0;
    void SetUp() override {
        canvas.AddComponent<UICanvas>();
        auto& b = w.CreateObject("button", &canvas);
        button = &b.AddComponent<UIButton>(Rect{100, 100, 200, 80});
        button->onClick.Add([this] { ++clicks; });
    }
    // Press and release go into separate frames, so the UI sees the pointer held before it is let
    // go. The move is queued ahead of the release to bring the pointer to its final place first.
    void Tap(Vec2 down, Vec2 up) {
        w.input().QueuePress(down);
        w.RunFrame(kFrame);
        w.input().QueueMove(up);
        w.input().QueueRelease(up);
        w.RunFrame(kFrame);
    }
};

TEST_F(UiFixture, ButtonClicksOnPressAndReleaseInside) {
    Tap({150, 120}, {160, 130});
    EXPECT_EQ(clicks, 1);
    Tap({150, 120}, {500, 500});  // dragged off: no click
    EXPECT_EQ(clicks, 1);
    Tap({500, 500}, {150, 120});  // pressed elsewhere: no click
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    Tap({150, 120}, {150, 120});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, PointerOverUiOnlyOverActiveTargets) {
    w.input().QueuePress({150, 120});
    w.RunFrame(kFrame);
    EXPECT_TRUE(w.ui().IsPointerOverUI());
    canvas.SetActive(false);
    // Asked without another frame, so the answer must follow the canvas's present state and not
    // one remembered from the last frame.
    EXPECT_FALSE(w.ui().IsPointerOverUI());
}

}  // namespace
