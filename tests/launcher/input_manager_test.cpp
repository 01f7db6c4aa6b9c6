// The three swipe events, driven through the engine's input queue as a finger would.
#include <gtest/gtest.h>

#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace launchertest {
namespace {

struct Heard {
    char kind;  // 'S' started, 'M' swipe (moved), 'E' ended
    Vec3 value;
};

class SwipeEventsTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        ids[0] = InputManager::OnSwipeStarted.Add([this](Vec3 v) { heard.push_back({'S', v}); });
        ids[1] = InputManager::OnSwipe.Add([this](Vec3 v) { heard.push_back({'M', v}); });
        ids[2] = InputManager::OnSwipeEnded.Add([this](Vec3 v) { heard.push_back({'E', v}); });
    }
    void TearDown() override {
        InputManager::OnSwipeStarted.Remove(ids[0]);
        InputManager::OnSwipe.Remove(ids[1]);
        InputManager::OnSwipeEnded.Remove(ids[2]);
        LauncherTest::TearDown();
    }
    std::string Kinds() const {
        std::string s;
        for (const Heard& h : heard) s += h.kind;
        return s;
    }
    /// World point as the input path sees it (screen round trip).
    Vec3 Seen(Vec2 w) { return world.camera().ScreenToWorldPoint(Screen(w)); }

    /// A button-sized panel that catches presses, in canvas pixels.
    void AddPanel(engine::Rect pixels) {
        engine::GameObject& canvas = world.CreateObject("TestCanvas");
        canvas.AddComponent<engine::UICanvas>(100);
        engine::GameObject& panel = world.CreateObject("Panel", &canvas);
        auto& e = panel.AddComponent<engine::UIElement>(pixels);
        e.raycastTarget = true;
    }

    std::vector<Heard> heard;
    engine::ListenerId ids[3] = {};
};

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(SwipeEventsTest, TapRaisesOnlyTheStart) {
    Press({0.5f, 0.5f});
    Release({0.5f, 0.5f});
    ASSERT_EQ(Kinds(), "S");
    ExpectNear(heard[0].value, Seen({0.5f, 0.5f}));
}

TEST_F(SwipeEventsTest, PressAndReleaseElsewhereInTheNextFrameSkipsTheDrag) {
    Press({0.0f, 0.0f});
    Release({1.0f, 2.0f});
    ASSERT_EQ(Kinds(), "SE");
    ExpectNear(heard[1].value, Seen({0.0f, 0.0f}) - Seen({1.0f, 2.0f}));
}

TEST_F(SwipeEventsTest, DragReportsOnlyFramesInWhichTheFingerMoved) {
    Press({0.0f, 0.0f});
    Drag({0.5f, 1.0f});
    Frames(3);           // held still
    Drag({0.5f, 1.0f});  // a move to where it already is
    Drag({-1.0f, 2.0f});
    Release({-1.0f, 2.0f});
    ASSERT_EQ(Kinds(), "SMME");
    ExpectNear(heard[1].value, Seen({0.0f, 0.0f}) - Seen({0.5f, 1.0f}));
    ExpectNear(heard[2].value, Seen({0.0f, 0.0f}) - Seen({-1.0f, 2.0f}));
    ExpectNear(heard[3].value, Seen({0.0f, 0.0f}) - Seen({-1.0f, 2.0f}));
}

TEST_F(SwipeEventsTest, UserInterfaceSwallowsPressesAndReleases) {
    // The panel covers the upper left of the canvas.
    AddPanel({0.0f, 0.0f, 360.0f, 400.0f});
    const Vec2 overPanel = {-2.0f, 4.0f};
    const Vec2 field = {1.0f, -1.0f};
    ASSERT_TRUE(world.ui().HitTest(Screen(overPanel)) != nullptr);
    ASSERT_TRUE(world.ui().HitTest(Screen(field)) == nullptr);

    // A press on the panel is never seen.
    Press(overPanel);
    Release(overPanel);
    EXPECT_EQ(Kinds(), "");

    // A swipe begun on the field and released over the panel raises no end, and the press
    // stays pending until the next seen press.
    Press(field);
    Drag(overPanel);
    Release(overPanel);
    EXPECT_EQ(Kinds(), "S");
    EXPECT_TRUE(scene.inputManager->canTouchForTest());
}

TEST_F(SwipeEventsTest, NothingIsReadWhilePaused) {
    Press({0.0f, 0.0f});
    Release({0.0f, 0.0f});  // a tap: start (0,0) seen, the press handled
    heard.clear();

    world.time().timeScale = 0.0f;
    Press({1.0f, 1.0f});
    Drag({1.5f, 2.0f});
    EXPECT_EQ(Kinds(), "");

    // The finger is still down when play resumes: drags are measured from the old start, and
    // the release raises nothing because the paused press was never seen.
    world.time().timeScale = 1.0f;
    Drag({2.0f, 2.5f});
    Release({2.0f, 2.5f});
    ASSERT_EQ(Kinds(), "M");
    ExpectNear(heard[0].value, Seen({0.0f, 0.0f}) - Seen({2.0f, 2.5f}));
}

TEST_F(SwipeEventsTest, AnEarlierUnfinishedPressLetsAPausedSwipeEnd) {
    AddPanel({0.0f, 0.0f, 360.0f, 400.0f});
    Press({1.0f, -1.0f});
    Release({-2.0f, 4.0f});  // released over the panel: the press stays pending
    heard.clear();

    world.time().timeScale = 0.0f;
    Press({1.0f, 1.0f});
    world.time().timeScale = 1.0f;
    Release({1.0f, 2.0f});
    ASSERT_EQ(Kinds(), "E");
    ExpectNear(heard[0].value, Seen({1.0f, -1.0f}) - Seen({1.0f, 2.0f}));
}

TEST_F(SwipeEventsTest, StateMovesOnWithoutSubscribers) {
    InputManager::OnSwipeStarted.Remove(ids[0]);
    InputManager::OnSwipe.Remove(ids[1]);
    InputManager::OnSwipeEnded.Remove(ids[2]);
    Press({0.25f, 0.75f});
    ExpectNear(scene.inputManager->startPositionForTest(), Seen({0.25f, 0.75f}));
    EXPECT_TRUE(scene.inputManager->canTouchForTest());
    Release({1.0f, 1.0f});
    EXPECT_FALSE(scene.inputManager->canTouchForTest());
}

}  // namespace
}  // namespace launchertest
