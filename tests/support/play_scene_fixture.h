#pragma once
// The whole play scene, headless and seeded, driven the way a player drives it: presses,
// drags and releases at world points, and whole frames of game time.
#include <gtest/gtest.h>

#include <memory>

#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "scene/play_scene.h"

namespace scenetest {

constexpr float kFrame = 1.0f / 60.0f;

class PlaySceneTest : public ::testing::Test {
  protected:
    explicit PlaySceneTest(std::uint64_t seed = 7) : world(seed) {}

    void SetUp() override {
        engine::SetPrefs(prefs.get());
        scene = scene::BuildPlayScene(world);
        Frames(1);  // every Start runs
    }
    void TearDown() override { engine::SetPrefs(nullptr); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
    }
    void Seconds(float s) { world.RunFor(s, kFrame); }
    /// Frames until `done` holds or `maxSeconds` of game time pass; returns whether it held.
    template <class F>
    bool RunUntil(F done, float maxSeconds = 60.0f) {
        for (float t = 0; t < maxSeconds; t += kFrame) {
            if (done()) return true;
            world.RunFrame(kFrame);
        }
        return done();
    }

    engine::Vec2 Screen(engine::Vec2 worldPoint) {
        return world.camera().WorldToScreenPoint({worldPoint.x, worldPoint.y, 0});
    }
    void Press(engine::Vec2 w) {
        world.input().QueuePress(Screen(w));
        Frames(1);
    }
    void Drag(engine::Vec2 w) {
        world.input().QueueMove(Screen(w));
        Frames(1);
    }
    void Release(engine::Vec2 w) {
        world.input().QueueRelease(Screen(w));
        Frames(1);
    }

  public:  // lambdas and helpers of the tests tap buttons too
    /// A tap on a button: press inside it, release there in the next frame.
    void Click(engine::UIButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isActiveAndEnabled()) << button->gameObject().name();
        const engine::Rect r = button->CanvasRect();
        const engine::Vec2 p{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        world.input().QueuePress(p);
        Frames(1);
        world.input().QueueRelease(p);
        Frames(1);
    }

  protected:
    /// Press, drag to `to` and release there: one aimed shot.
    void Swipe(engine::Vec2 from, engine::Vec2 to) {
        Press(from);
        Drag(to);
        Release(to);
    }

    std::unique_ptr<engine::PreferenceStore> prefs = engine::PreferenceStore::InMemory();
    engine::World world;
    scene::PlayScene scene;
};

}  // namespace scenetest
