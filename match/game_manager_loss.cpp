// Loss, the continue offer, game over, achievements and the leaderboard.
#include "audio/sound_manager.h"
#include "engine/prefs/preference_store.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "screens/ui_manager.h"
#include "services/google_play_script.h"
#include "services/gpgs_ids.h"
#include "vocabulary/constants.h"
#include "vocabulary/saved_keys.h"
#include "vocabulary/utils.h"

namespace Ferrowind::Glimra {

void GameManager::OnGameLose(engine::Collider* col) {
    if (col == nullptr) return;
    engine::GameObject& o = col->gameObject();
    if (!o.CompareTag(Constants::HITABLE_TAG)) {
        // A pick-up or destroyer that slid onto the launcher just goes, giving nothing.
        RemoveFromCells(o);
        world().Destroy(o);
        return;
    }
    if (!canCollide) return;
    canCollide = false;
    StartRoutine(GameOverRoutine());
}

engine::Routine GameManager::GameOverRoutine() {
    const std::uint64_t generation = matchGeneration;
    isLost = true;
    if (continueCount <= 2) {
        ++continueCount;
        ++continuesOffered;
        offerOpen = true;
        uiManager->DisplayContinue(true);
        co_return;
    }
    ballToAddCount = 0;
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySfxMusic("Game_Over");
    co_await engine::WaitSeconds{0.5f};
    // Restarted or left to the title card meanwhile: no game-over screen over the new state.
    if (generation != matchGeneration) co_return;
    GameOver();
    uiManager->continueMenu->SetActive(false);
}

void GameManager::GameOver() {
    DiscardKeptMatch();  // a lost match is over for good
    DestroyBoard();
    player->ResetBalls();
    DisplayPlayer(false);
    Utils::SetBestScore(nTurn);
    AddScoreToLeaderBoard(nTurn);
    const int best = Utils::GetBestScore();
    uiManager->DisplayHUD(false);
    uiManager->SetGameOverBestScore(best);
    uiManager->SetGameOverCurrentScore(nTurn);
    uiManager->DisplayGameOver(true);
}

void GameManager::OnClickContinue() {
    // A video finishing after the offer was declined: the match is over all the same, and
    // the back key still belongs to the offer on screen until the game-over screen comes.
    if (!offerOpen) {
        if (uiManager->continueMenu->activeSelf()) uiManager->lastScreen = uiManager->continueMenu;
        return;
    }
    offerOpen = false;
    uiManager->continueMenu->SetActive(false);
    RemoveTwoLinesCells();
    canCollide = true;
    isLost = false;
    // The continue is paid for: a restart from here must not bring the loss back. Before the
    // turn change is over, its own end keeps the match.
    if (turnStarted_) KeepMatch();
}

void GameManager::OnNoConitnue() {
    // Only a pending offer can be declined: a second time-up or back press in the half
    // second before the game-over screen must not end the match twice.
    if (!offerOpen) return;
    offerOpen = false;
    continueCount = 4;
    StartRoutine(GameOverRoutine());
}

void GameManager::RemoveTwoLinesCells() {
    // The oldest object still on the board stands in the lowest occupied row.
    engine::GameObject* first = nullptr;
    for (const auto& ref : cells) {
        if ((first = ref.get()) != nullptr) break;
    }
    if (first == nullptr) return;
    const int a = GridRow(*first);
    for (const auto& ref : cells) {
        engine::GameObject* o = ref.get();
        if (o == nullptr) continue;
        const int row = GridRow(*o);
        if (row != a && row != a + 1 && row != a + 2) continue;
        bool listed = false;
        for (const auto& t : TwoLineCellsList) listed = listed || t == o;
        if (!listed) TwoLineCellsList.emplace_back(o);
    }
    for (const auto& ref : TwoLineCellsList) {
        engine::GameObject* o = ref.get();
        if (o == nullptr) continue;
        RemoveFromCells(*o);
        world().Destroy(*o);
    }
    TwoLineCellsList.clear();
}

void GameManager::ContinueWithStars() {
    // Tapped in the half second between a decline (or the time-up) and the game-over screen.
    if (!offerOpen) return;
    if (Utils::GetCoins() < 100) {
        uiManager->ShopButtonClicked.Raise();
        uiManager->continueMenu->SetActive(false);
        return;
    }
    Utils::AddCoins(-100);
    UIManager::UpdateHudCoins.Raise(Utils::GetCoins());
    uiManager->OnClickedcontinue();
}

void GameManager::UnlockAchievement(int score) {
    switch (score) {
        case 25:
            googlePlayScript::UnlockAchievement(GPGSIds::achievement_amazing_player);
            break;
        case 75:
            googlePlayScript::UnlockAchievement(GPGSIds::achievement_fantastic_player);
            break;
        case 125:
            googlePlayScript::UnlockAchievement(GPGSIds::achievement_mind_blowing_player);
            break;
        case 175:
            googlePlayScript::UnlockAchievement(GPGSIds::achievement_champ_player);
            break;
        case 250:
            googlePlayScript::UnlockAchievement(GPGSIds::achievement_extraordinary_player);
            break;
        default:
            break;
    }
}

void GameManager::AddScoreToLeaderBoard(int score) {
    googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score,
                                            static_cast<std::int64_t>(score));
}

void GameManager::ShowAds() {
    engine::PreferenceStore& prefs = engine::Prefs();
    int c = prefs.GetInt(SavedKeys::GAMEOVER_COUNT, 0) + 1;
    if (c >= numberOfPlayToShowInterstitial) c = 0;
    prefs.SetInt(SavedKeys::GAMEOVER_COUNT, c);
    prefs.Flush();
}

}  // namespace Ferrowind::Glimra
