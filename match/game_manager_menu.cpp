// The menu commands: each answers one screen-manager event. Every command clicks first.
#include "audio/sound_manager.h"
#include "board/destroyer.h"
#include "engine/platform/platform.h"
#include "launcher/player.h"
#include "launcher/volley_controls.h"
#include "match/game_manager.h"
#include "screens/store_links.h"
#include "screens/ui_manager.h"
#include "services/ad_service.h"
#include "services/google_play_script.h"

namespace Ferrowind::Glimra {

namespace {
// Silent when there is no sound manager, so the commands work without one.
void Click() {
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySfxMusic("button");
}
}  // namespace

void GameManager::OnPlayButtonClicked() {
    Click();
    StartGame();
}

// The resume runs a frame later, through a routine that checks the match generation first.
void GameManager::OnContinueMatchButtonClicked() {
    Click();
    StartRoutine(ResumeKeptMatchRoutine());
}

void GameManager::OnRateButtonClicked() {
    Click();
    engine::platform::OpenURL(StoreLinks::Current().RateLink());
}

// Also reached from the continue offer, when ContinueWithStars finds too few coins.
void GameManager::OnShopButtonClicked() {
    Click();
    uiManager->DisplayTitlecard(false);
    uiManager->DisplayShop(true);
}

void GameManager::OnReplayButtonClicked() {
    Click();
    uiManager->DisplayGameOver(false);
    StartGame();
}

void GameManager::OnMainMenuButtonClicked() {
    Click();
    uiManager->DisplayGameOver(false);
    uiManager->DisplayHUD(false);
    uiManager->DisplayTitlecard(true);
}

void GameManager::OnSettingButtonClicked() {
    Click();
    uiManager->DisplaySetting(true);
}

void GameManager::OnSettingBackButtonClicked() {
    Click();
    uiManager->DisplaySetting(false);
}

// A game state of playing means the shop was opened from the continue offer, so the way back leads
// there and not to the title card.
void GameManager::OnShopBackButtonClicked() {
    Click();
    if (uiManager->gameState == UIManager::GameState::playing) {
        uiManager->DisplayContinue(true);
    } else {
        uiManager->DisplayTitlecard(true);
    }
    uiManager->DisplayShop(false);
}

void GameManager::OnPauseButtonClicked() {
    Click();
    Pause();
    services::AdService::Instance().Show(services::AdService::kInterstitialPlacement);
}

// Pauses without the click or the interstitial that come with the pause button.
void GameManager::PauseWhileAway() {
    // Only where the pause button itself is on screen: the cards over a match keep the match
    // stopped by themselves.
    if (uiManager->gameState != UIManager::GameState::playing ||
        uiManager->lastScreen != uiManager->hud) {
        return;
    }
    Pause();
}

// Shared by the button and PauseWhileAway. The zero time scale stays until one of the pause card's
// commands sets it again.
void GameManager::Pause() {
    world().time().timeScale = 0.0f;
    uiManager->DisplayPause(true);
}

void GameManager::OnResumeButtonClicked() {
    Click();
    // A volley paused during a fast-forward goes on at its speed.
    world().time().timeScale = volleyControls != nullptr ? volleyControls->speed() : 1.0f;
    uiManager->pause->SetActive(false);
}

void GameManager::OnHelpButtonClicked() {
    Click();
    uiManager->DisplayHelp(true);
}

void GameManager::OnHelpButtonBackClicked() {
    Click();
    uiManager->DisplayHelp(false);
}

void GameManager::OnPauseMainMenuButtonClicked() {
    Click();
    // Pause left the scale at 0 and TearDownMatch does not touch it, so it is reset here. This
    // also ends any fast-forward.
    world().time().timeScale = 1.0f;
    TearDownMatch();
    uiManager->DisplayHUD(false);
    uiManager->DisplayTitlecard(true);
    uiManager->pause->SetActive(false);
}

void GameManager::OnPauseRestartButtonClicked() {
    Click();
    world().time().timeScale = 1.0f;
    // The old match must be gone before StartGame: this empties the board and invalidates its
    // waiting routines.
    TearDownMatch();
    uiManager->DisplayHUD(false);
    uiManager->pause->SetActive(false);
    StartGame();
}

void GameManager::ShowLeaderBoard() {
    Click();
    googlePlayScript::ShowLeaderboard();
}

void GameManager::ShowAchievement() {
    Click();
    googlePlayScript::ShowAcheievemnt();
}

void GameManager::DisplayPlayer(bool isShown) {
    player->gameObject().SetActive(isShown);
}

// Ends the running match without counting it as lost: no score is recorded and the kept match is
// not discarded, unlike in GameOver.
void GameManager::TearDownMatch() {
    ++matchGeneration;  // a turn change or game over still waiting belongs to this match
    // A continue video that finishes later is then ignored by OnClickContinue.
    offerOpen = false;
    DestroyBoard();
    ballToAddCount = 0;
    player->ResetBalls();
    DisplayPlayer(false);
    // Leaving for the title card keeps the match: it stays on offer from its last turn start.
    OfferKeptMatch();
}

void GameManager::DestroyBoard() {
    // Runs from the back, so erasing an entry does not shift those still to be visited. Entries
    // whose object is already gone are erased too.
    for (std::size_t i = cells.size(); i-- > 0;) {
        if (engine::GameObject* o = cells[i].get()) world().Destroy(*o);
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // A destroyer that was hit has left cells but still stands in these lists, so the loop above
    // would miss it.
    for (const auto* list : {&destroyerList, &destroyerToBeDeleted}) {
        for (const auto& ref : *list) {
            if (Destroyer* d = ref.get()) world().Destroy(d->gameObject());
        }
    }
    destroyerList.clear();
    destroyerToBeDeleted.clear();
}

// Drops the list entry without destroying the object; callers that want it gone destroy it
// themselves. An object not in the list is ignored. Address and id must both match, as an address
// can be reused.
void GameManager::RemoveFromCells(const engine::GameObject& o) {
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (it->unsafe() == &o && it->id() == o.id()) {
            cells.erase(it);
            // Leaves at once, because the erase has invalidated the iterator.
            return;
        }
    }
}

}  // namespace Ferrowind::Glimra
