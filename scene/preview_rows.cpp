#include "scene/preview_rows.h"

#include "board/destroyer.h"
#include "match/game_manager.h"

namespace scene {

using Ferrowind::Glimra::Destroyer;
using Ferrowind::Glimra::GameManager;

void FillPreviewRows(PlayScene& scene, int turns) {
    if (scene.world == nullptr || scene.gameManager == nullptr) return;
    engine::World& world = *scene.world;
    GameManager& gm = *scene.gameManager;
    // Set-up runs on the first frame; a frame of zero length moves nothing.
    if (!gm.started()) world.RunFrame(0.0f);
    if (gm.setUpFailed || gm.gridContainer == nullptr) return;

    // The start values of a match, without arming the launcher.
    gm.nTurn = 1;
    gm.upgradeMaxCellCount = 1;
    gm.upgradeMinCellCount = 1;
    gm.addBallProbability = 0.6f;
    gm.currentMinCellCount = gm.startMinCellCount;
    gm.currentMaxCellCount = gm.startMinCellCount - 1;
    gm.destroyerList.clear();
    gm.destroyerToBeDeleted.clear();

    for (int turn = 1; turn <= turns; ++turn) {
        gm.nTurn = turn;
        gm.CreateLine();
        // The turn's slide, done at once.
        for (const auto& ref : gm.cells) {
            if (engine::GameObject* o = ref.get()) {
                o->transform().SetPosition(o->transform().position() -
                                           engine::Vec3{0.0f, gm.stepX, 0.0f});
            }
        }
        gm.UpgradeDifficulty();
        for (const auto& d : gm.destroyerList) {
            if (Destroyer* live = d.get()) live->AddCells.Raise(live);
        }
        // New pieces start (the ball pick-ups draw their pulse phase) before the next row.
        world.RunFrame(0.0f);
    }
}

}  // namespace scene
