#pragma once
// The play scene with a chance to change scene values before the controller's set-up runs
// (set-up runs on the first frame).
#include <functional>

#include "engine/platform/platform.h"
#include "match/game_manager.h"
#include "services/ad_service.h"
#include "tests/support/play_scene_fixture.h"

namespace setuptest {

class SetupTest : public scenetest::PlaySceneTest {
  protected:
    void SetUp() override {
        engine::platform::Reset();
        services::AdService::Instance().ResetForTests();
        engine::SetPrefs(prefs.get());
        BeforeBuild();
        scene = scene::BuildPlayScene(world);
        BeforeStart();
        Frames(1);
    }
    void TearDown() override {
        PlaySceneTest::TearDown();
        services::AdService::Instance().ResetForTests();
        engine::platform::Reset();
    }
    virtual void BeforeBuild() {}
    virtual void BeforeStart() {}

    Ferrowind::Glimra::GameManager& gm() { return *scene.gameManager; }
};

}  // namespace setuptest
