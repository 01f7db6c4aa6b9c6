#pragma once
// The play scene with a few match-level helpers: clicks on the screens' buttons where a
// player would tap, the launcher's readiness, and the board's rows.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/ui/ui_system.h"
#include "launcher/input_manager.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "screens/ui_manager.h"
#include "services/ad_card.h"
#include "services/ad_service.h"
#include "services/local_game_services.h"
#include "tests/support/services_scene_fixture.h"

namespace matchtest {

class MatchTest : public scenetest::ServicesSceneTest {
  public:
    explicit MatchTest(std::uint64_t seed = 7) : ServicesSceneTest(seed) {}

    Ferrowind::Glimra::GameManager& gm() { return *scene.gameManager; }
    UIManager& ui() { return *scene.uiManager; }
    Ferrowind::Glimra::Player& player() { return *scene.player; }

    void BackKey() {
        world.input().QueueBackKey();
        Frames(1);
    }

    static bool Shown(const engine::GameObject* screen) {
        return screen != nullptr && screen->activeInHierarchy();
    }

    /// The launcher waits for a shot (it listens for the release only then).
    static bool Armed() { return Ferrowind::Glimra::InputManager::OnSwipeEnded.HasHandlers(); }

    /// The pause command shows an interstitial card over everything; a player closes it
    /// once it lets them.
    /// The scene's video card (null if the scene has none).
    services::AdCard* Card() {
        for (auto* r : world.roots()) {
            if (auto* card = r->GetComponentInChildren<services::AdCard>()) return card;
        }
        return nullptr;
    }
    void CloseAd() {
        services::AdCard* card = Card();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->IsPresenting());
        ASSERT_TRUE(RunUntil([&] { return card->canClose(); }, 10.0f));
        Click(card->closeButton);
        ASSERT_FALSE(card->IsPresenting());
    }
    /// Pause through the HUD's button; the interstitial is closed again.
    void Pause() {
        Click(ui().buttons.pause);
        CloseAd();
    }

    void Play() { Click(ui().buttons.play); }
    /// Play, then wait for the first turn's launcher to be ready.
    void PlayUntilArmed() {
        Play();
        ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
    }

    /// Every object on the board, listed or not: the grid container's children (a line
    /// destroyer a ball went through has left `cells` but is still there).
    std::vector<engine::Ref<engine::GameObject>> EveryBoardObject() {
        std::vector<engine::Ref<engine::GameObject>> out;
        for (auto* o : gm().gridContainer->children()) out.emplace_back(o);
        return out;
    }

    /// Board objects that still exist, in list order.
    std::vector<engine::GameObject*> Board() {
        std::vector<engine::GameObject*> out;
        for (const auto& r : gm().cells) {
            if (auto* o = r.get()) out.push_back(o);
        }
        return out;
    }
    /// A brick on the board (an object tagged "Hitable"), or null.
    engine::GameObject* AnyBrick() {
        for (auto* o : Board()) {
            if (o->CompareTag("Hitable")) return o;
        }
        return nullptr;
    }
    engine::Collider* ColliderOf(engine::GameObject* o) {
        if (o == nullptr) return nullptr;
        if (auto* c = o->GetComponentInChildren<engine::Collider>()) return c;
        return nullptr;
    }
    /// A brick reaching the launcher, as the launcher reports it.
    void LoseWithBrick() {
        engine::GameObject* brick = AnyBrick();
        ASSERT_NE(brick, nullptr);
        player().Lose.Raise(ColliderOf(brick));
    }

    /// Fills the board with `rows` rows, as `rows` turn changes would, without playing.
    void AddRows(int rows) {
        for (int i = 0; i < rows; ++i) {
            gm().CreateLine();
            gm().MoveGrid();
            Seconds(0.6f);
        }
    }
};

}  // namespace matchtest
