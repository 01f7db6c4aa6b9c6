// Reactions to the board: destroyed bricks, collected pick-ups, line destroyers, and the
// pool of burst effects.
#include "board/add_ball.h"
#include "board/add_coin.h"
#include "board/cell.h"
#include "board/destroyer.h"
#include "engine/prefs/preference_store.h"
#include "match/game_manager.h"
#include "screens/ui_manager.h"
#include "vocabulary/utils.h"

namespace Ferrowind::Glimra {

// Called by PlacePowerUp as a destroyer is made, so rebuilt ones are wired the same way as newly
// drawn ones. The list has no duplicate check: hand over each destroyer once.
void GameManager::AddDestroyer(Destroyer* destroyer) {
    if (destroyer == nullptr) return;
    destroyerList.emplace_back(destroyer);
    destroyer->OnCollision.Add(this, &GameManager::destroyer_OnCollision);
    destroyer->AddCells.Add(this, &GameManager::AddCellsToDestoyer);
    destroyer->AddDestroyerToList.Add(this, &GameManager::DeletedDestroyer);
}

// Takes the piece off the board list only. The object and its entry in destroyerList stay.
void GameManager::destroyer_OnCollision(Destroyer* sender) {
    RemoveFromCells(sender->gameObject());
}

// Queues a destroyer for removal at most once. Address and id must both match, so an old entry
// whose address now holds a new object is not taken for a duplicate.
void GameManager::DeletedDestroyer(Destroyer* destroyer) {
    for (const auto& d : destroyerToBeDeleted) {
        if (d.unsafe() == destroyer && d.id() == destroyer->gameObject().id()) return;
    }
    destroyerToBeDeleted.emplace_back(destroyer);
}

// Compares grid indices, not raw positions, at the moment the event fires. Pieces without a Cell,
// such as pick-ups, are skipped.
void GameManager::AddCellsToDestoyer(Destroyer* destoyer) {
    const engine::GameObject& self = destoyer->gameObject();
    const int column = GridColumn(self);
    const int row = GridRow(self);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        engine::GameObject* o = cells[i].get();
        if (o == nullptr) continue;
        Cell* cell = o->GetComponent<Cell>();
        if (cell == nullptr) continue;
        if (destoyer->isHorizontal && GridRow(*o) == row) destoyer->AddInRow(cell);
        if (destoyer->isVertical && GridColumn(*o) == column) destoyer->AddInRow(cell);
    }
}

void GameManager::AddBall_OnCollision(AddBall* sender) {
    RemoveFromCells(sender->gameObject());
    // CaptureMatch stores this count, so balls gathered but not yet added survive a restart.
    ballToAddCount += 1;
}

void GameManager::AddCoin_OnCollision(AddCoin* sender) {
    RemoveFromCells(sender->gameObject());
    {
        // One commit pays the coin and takes it off the kept board: a turn resumed after a
        // crash can never pay it again. It is the frame's end commit, shared by every star
        // the frame picks up.
        engine::PreferenceStore::Transaction pay(engine::Prefs());
        // Has to run inside the transaction, together with the payment below.
        ForgetKeptCoin(sender->gameObject());
        Utils::CollectCoin();
        pay.CommitAtFrameEnd();
    }
    engine::GameObject& e = GetParticleEffect();
    e.transform().SetPosition(sender->transform().position());
    e.SetActive(true);
    UIManager::UpdateHudCoins.Raise(Utils::GetCoins());
}

void GameManager::Cell_OnDestroyedByBall(IHitableByBall* sender) {
    auto* cell = dynamic_cast<Cell*>(sender);
    if (cell == nullptr) return;
    bricksDestroyed += 1;
    RemoveFromCells(cell->gameObject());
    engine::GameObject& e = GetParticleEffect();
    e.transform().SetPosition(cell->transform().position());
    // Activating also claims the burst: GetParticleEffect treats an inactive one as free.
    e.SetActive(true);
}

// Reuses the first idle burst and makes a new one only when all are busy. The caller must position
// and activate the result.
engine::GameObject& GameManager::GetParticleEffect() {
    for (const auto& p : particlesList) {
        engine::GameObject* o = p.get();
        if (o != nullptr && !o->activeInHierarchy()) return *o;
    }
    engine::GameObject& copy = world().Instantiate(particleTemplate);
    if (particlesParent) copy.SetParent(particlesParent, true);
    particlesList.emplace_back(copy);
    return copy;
}

}  // namespace Ferrowind::Glimra
