// Match start and the turn cycle: a new row, the one-cell slide, the difficulty step, the
// balls won last turn, and arming the launcher.
#include "board/destroyer.h"
#include "engine/random.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "screens/ui_manager.h"
#include "vocabulary/simple_tween.h"
#include "vocabulary/utils.h"

namespace Ferrowind::Glimra {

void GameManager::StartGame() {
    if (setUpFailed) return;  // the field was never set up: no match can run
    ++matchGeneration;        // anything still waiting from an earlier match must stand down
    DiscardKeptMatch();       // a new match replaces the kept one
    uiManager->gameState = UIManager::GameState::playing;
    upgradeMaxCellCount = 1;
    upgradeMinCellCount = 1;
    addBallProbability = 0.6f;
    UIManager::OnUpdateHudCoins(Utils::GetCoins());
    uiManager->SetHUDBestScore(Utils::GetBestScore());
    uiManager->DisplayHUD(true);
    canCollide = true;
    continueCount = 0;
    offerOpen = false;
    nTurn = 1;
    currentMinCellCount = startMinCellCount;
    destroyerList.clear();
    destroyerToBeDeleted.clear();
    currentMaxCellCount = startMinCellCount - 1;
    StartPlayer();
    isLost = false;
    NextTurn();
}

void GameManager::StartPlayer() {
    player->transform().SetPosition(bottomLimit + engine::Vec3{0.0f, 0.06f, 0.0f});
    player->SetUpBalls(startingBalls);
    DisplayPlayer(true);
}

void GameManager::NextTurn() {
    turnStarted_ = false;
    uiManager->SetHUDCurrentScore(nTurn);
    StartRoutine(NextTurnRoutine());
}

engine::Routine GameManager::NextTurnRoutine() {
    const std::uint64_t generation = matchGeneration;
    CreateLine();
    MoveGrid();
    UpgradeDifficulty();
    if (!isLost) {
        co_await engine::WaitSeconds{0.5f};
        // The match was restarted or abandoned during the wait: this turn no longer exists.
        if (generation != matchGeneration) co_return;
        for (int i = 0; i < ballToAddCount; ++i) player->AddBall();
        ballToAddCount = 0;
        player->StartTurn();
    }
    RefreshDestroyers();
    if (generation != matchGeneration) co_return;
    turnStarted_ = true;
    // The launcher waits for the shot: this is the turn start a restart comes back to.
    if (!isLost) KeepMatch();
}

void GameManager::RefreshDestroyers() {
    for (std::size_t i = 0; i < destroyerList.size();) {
        Destroyer* d = destroyerList[i].get();
        if (d == nullptr) {
            destroyerList.erase(destroyerList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        d->AddCells.Raise(d);
        ++i;
    }
}

void GameManager::MoveGrid() {
    slideEnds_.clear();
    for (const auto& ref : cells) {
        engine::GameObject* o = ref.get();
        if (o == nullptr) continue;
        const engine::Vec3 p = o->transform().position();
        const engine::Vec3 end = p - engine::Vec3{0.0f, stepX, 0.0f};
        slideEnds_.emplace_back(o->id(), end);
        Ferrowind::Utils::SimpleTween::DOMove(o->transform(), p, end, 0.5f, 0.0f);
    }
}

void GameManager::UpgradeDifficulty() {
    engine::Random& rng = engine::Rng();
    if (nTurn <= 70) {
        if (nTurn % 3 == 0) {
            upgradeMaxCellCount = rng.Range(1, 3);
            upgradeMinCellCount = 1;
            addBallProbability = rng.Range(0.7f, 0.8f);
        } else {
            upgradeMaxCellCount = 1;
            upgradeMinCellCount = 1;
            addBallProbability = rng.Range(0.6f, 0.69f);
        }
    } else if (nTurn % 7 == 0) {
        upgradeMaxCellCount = rng.Range(1, 3);
        upgradeMinCellCount = 1;
        addBallProbability = rng.Range(0.73f, 0.83f);
    } else if (nTurn % 3 == 0) {
        upgradeMaxCellCount = rng.Range(1, 4);
        upgradeMinCellCount = rng.Range(1, 3);
        addBallProbability = rng.Range(0.7f, 0.87f);
    }
    if (nTurn % nTurnToUpgradeMinCellCount == 0) currentMinCellCount += upgradeMinCellCount;
    if (nTurn % nTurnToUpgradeMaxCellCount == 0) currentMaxCellCount += upgradeMaxCellCount;
}

void GameManager::OnTurnEnded() {
    for (const auto& ref : destroyerToBeDeleted) {
        Destroyer* d = ref.get();
        if (d == nullptr) continue;
        RemoveFromCells(d->gameObject());
        world().Destroy(d->gameObject());
    }
    destroyerToBeDeleted.clear();
    ++nTurn;
    UnlockAchievement(nTurn);
    NextTurn();
}

}  // namespace Ferrowind::Glimra
