#include "scene/preview_rows.h"

#include "match/game_manager.h"
#include "screens/ui_manager.h"

namespace scene {

using Ferrowind::Glimra::GameManager;

namespace {

// A turn change: the slide (0.5 s), the wait before the launcher is armed (0.5 s), and a
// little to spare.
constexpr float kTurnChangeSeconds = 1.2f;

}  // namespace

void FillPreviewRows(PlayScene& scene, int turns) {
    if (scene.world == nullptr || scene.gameManager == nullptr || scene.uiManager == nullptr)
        return;
    engine::World& world = *scene.world;
    GameManager& gm = *scene.gameManager;
    // Set-up runs on the first frame; a frame of zero length moves nothing.
    if (!gm.started()) world.RunFrame(0.0f);
    if (gm.setUpFailed || turns <= 0) return;

    // A match as the Play button starts it, then the turn changes it would go through if no
    // volley broke anything: real rows, slides and difficulty steps, and at the end a match
    // in progress, the launcher armed, that a player can go on with.
    scene.uiManager->OnPlayButton();
    world.RunFor(kTurnChangeSeconds);
    for (int turn = 2; turn <= turns && !gm.isLost; ++turn) {
        ++gm.nTurn;
        gm.NextTurn();
        world.RunFor(kTurnChangeSeconds);
    }
}

}  // namespace scene
