// Operations of GameManager that are not written yet. Each one moves out of this file
// into its concern's file (see game_manager.h) when it is written.
#include "match/game_manager.h"

namespace Ferrowind::Glimra {

void GameManager::SubscribeToUIManager() {}
void GameManager::InitializeAds() {}
void GameManager::SetUpGrid() {}
void GameManager::SetUpLevelBounds() {}
void GameManager::SetUpPlayer() {}
engine::Vec3 GameManager::GetPositionFromModel(int, int) const { return {}; }
int GameManager::GridColumn(const engine::GameObject&) const { return 0; }
int GameManager::GridRow(const engine::GameObject&) const { return 0; }
void GameManager::CreateLine() {}
void GameManager::AddDestroyer(Destroyer*) {}
void GameManager::destroyer_OnCollision(Destroyer*) {}
void GameManager::DeletedDestroyer(Destroyer*) {}
void GameManager::AddCellsToDestoyer(Destroyer*) {}
void GameManager::AddBall_OnCollision(AddBall*) {}
void GameManager::AddCoin_OnCollision(AddCoin*) {}
void GameManager::Cell_OnDestroyedByBall(IHitableByBall*) {}
engine::GameObject& GameManager::GetParticleEffect() { return gameObject(); }
void GameManager::Start() {}
void GameManager::CreateBrick(int, int) {}
void GameManager::CreatePowerUp(int, int) {}

}  // namespace Ferrowind::Glimra
