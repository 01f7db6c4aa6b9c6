#pragma once
// The play scene for the audio, shop and services tests: its own data folder per test (the
// local game services and screenshots live there), fresh process-wide services, and taps on
// buttons where a player would tap.
#include "engine/platform/platform.h"
#include "engine/ui/ui_system.h"
#include "launcher/input_manager.h"
#include "screens/ui_manager.h"
#include "services/ad_card.h"
#include "services/ad_service.h"
#include "services/local_game_services.h"
#include "tests/support/services_scene_fixture.h"

namespace atest {

using scenetest::FreshProcess;
using scenetest::TempFolder;

/// Finds the first component of type T anywhere in the world.
template <class T>
T* FindInWorld(engine::World& world) {
    for (auto* r : world.roots()) {
        if (T* t = r->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
}

class SceneTest : public scenetest::ServicesSceneTest {
  protected:
    UIManager& ui() { return *scene.uiManager; }

    services::AdCard& Card() {
        services::AdCard* card = FindInWorld<services::AdCard>(world);
        EXPECT_NE(card, nullptr);
        return *card;
    }

    static bool Armed() { return Ferrowind::Glimra::InputManager::OnSwipeEnded.HasHandlers(); }
};

}  // namespace atest
