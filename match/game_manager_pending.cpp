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
void GameManager::StartGame() {}
void GameManager::StartPlayer() {}
void GameManager::NextTurn() {}
engine::Routine GameManager::NextTurnRoutine() { co_return; }
void GameManager::MoveGrid() {}
void GameManager::UpgradeDifficulty() {}
void GameManager::OnTurnEnded() {}
void GameManager::CreateLine() {}
void GameManager::AddDestroyer(Destroyer*) {}
void GameManager::destroyer_OnCollision(Destroyer*) {}
void GameManager::DeletedDestroyer(Destroyer*) {}
void GameManager::AddCellsToDestoyer(Destroyer*) {}
void GameManager::AddBall_OnCollision(AddBall*) {}
void GameManager::AddCoin_OnCollision(AddCoin*) {}
void GameManager::Cell_OnDestroyedByBall(IHitableByBall*) {}
engine::GameObject& GameManager::GetParticleEffect() { return gameObject(); }
void GameManager::OnGameLose(engine::Collider*) {}
engine::Routine GameManager::GameOverRoutine() { co_return; }
void GameManager::GameOver() {}
void GameManager::OnClickContinue() {}
void GameManager::OnNoConitnue() {}
void GameManager::RemoveTwoLinesCells() {}
void GameManager::ContinueWithStars() {}
void GameManager::UnlockAchievement(int) {}
void GameManager::AddScoreToLeaderBoard(int) {}
void GameManager::ShowAds() {}
void GameManager::OnPlayButtonClicked() {}
void GameManager::OnRateButtonClicked() {}
void GameManager::OnShopButtonClicked() {}
void GameManager::OnReplayButtonClicked() {}
void GameManager::OnMainMenuButtonClicked() {}
void GameManager::OnSettingButtonClicked() {}
void GameManager::OnSettingBackButtonClicked() {}
void GameManager::OnShopBackButtonClicked() {}
void GameManager::OnPauseButtonClicked() {}
void GameManager::OnResumeButtonClicked() {}
void GameManager::OnHelpButtonClicked() {}
void GameManager::OnHelpButtonBackClicked() {}
void GameManager::OnPauseMainMenuButtonClicked() {}
void GameManager::OnPauseRestartButtonClicked() {}
void GameManager::ShowLeaderBoard() {}
void GameManager::ShowAchievement() {}
void GameManager::DisplayPlayer(bool) {}
void GameManager::TearDownMatch() {}
void GameManager::RemoveFromCells(const engine::GameObject&) {}
void GameManager::Start() {}
void GameManager::CreateBrick(int, int) {}
void GameManager::CreatePowerUp(int, int) {}

}  // namespace Ferrowind::Glimra
