#pragma once
// The play scene for the audio, shop and services tests: its own data folder per test (the
// local game services and screenshots live there), fresh process-wide services, and taps on
// buttons where a player would tap.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/platform.h"
#include "engine/ui/ui_system.h"
#include "launcher/input_manager.h"
#include "screens/ui_manager.h"
#include "services/ad_card.h"
#include "services/ad_service.h"
#include "services/local_game_services.h"
#include "tests/support/play_scene_fixture.h"

namespace atest {

/// A fresh temporary folder, removed with the object.
struct TempFolder {
    TempFolder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "plinkstone-a-XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr) path = tmpl + "/";
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

/// Resets what lives for the whole process (the ad service, the game services, the
/// platform's record) and points the data folder at `folder`.
inline void FreshProcess(const std::string& folder) {
    services::LocalGameServices::Instance().Shutdown();
    services::LocalGameServices::Instance().signInAccepted = true;
    services::LocalGameServices::Instance().clock = nullptr;
    services::AdService::Instance().ResetForTests();
    engine::platform::Reset();
    engine::platform::Hooks hooks;
    hooks.dataFolder = folder;
    engine::platform::Install(hooks);
}

/// Finds the first component of type T anywhere in the world.
template <class T>
T* FindInWorld(engine::World& world) {
    for (auto* r : world.roots()) {
        if (T* t = r->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
}

class SceneTest : public scenetest::PlaySceneTest {
  protected:
    void SetUp() override {
        FreshProcess(data.path);
        PlaySceneTest::SetUp();
    }
    void TearDown() override {
        PlaySceneTest::TearDown();
        services::LocalGameServices::Instance().Shutdown();
        engine::platform::Reset();
    }

    UIManager& ui() { return *scene.uiManager; }

    /// A tap: press inside the button, release there in the next frame.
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

    services::AdCard& Card() {
        services::AdCard* card = FindInWorld<services::AdCard>(world);
        EXPECT_NE(card, nullptr);
        return *card;
    }

    static bool Armed() { return Ferrowind::Glimra::InputManager::OnSwipeEnded.HasHandlers(); }

    TempFolder data;
};

}  // namespace atest
