/*
 * Except on the title card, the back key raises the same events as the on-screen buttons, so
 * subscribers handle both alike. Where a press changes lastScreen or gameState, it does so before
 * raising, which leaves the last word to handlers that call the display operations. lastScreen
 * steers OnBackKey, while gameState decides whether coins are written and where a closed shop
 * leads. Showing a screen hides no other, so callers must pair the calls themselves.
 */
#include "screens/ui_manager.h"

#include <string>

#include "engine/platform/platform.h"
#include "engine/world.h"

namespace {
void Show(engine::GameObject* screen, bool isShown) {
    // A screen already in the asked state is left alone, so its on-show actions never rerun.
    if (screen != nullptr && screen->activeSelf() != isShown) screen->SetActive(isShown);
}

void Write(engine::UIText* text, const std::string& s) {
    if (text != nullptr) text->text = s;
}
}  // namespace

void UIManager::Start() {
    // Only the first call changes lastScreen, as hiding these screens leaves it alone; the back
    // key therefore starts on the title card.
    DisplayTitlecard(true);
    DisplayGameOver(false);
    DisplayHUD(false);
}

void UIManager::Update() {
    // A video card or a game-services list on screen takes the key first (both are built
    // before the screens); what is left is the top screen's.
    if (world().input().TakeBackKey()) OnBackKey();
}

void UIManager::OnBackKey() {
    engine::GameObject* s = lastScreen;
    if (s == nullptr) return;
    if (s == titlecard) {
        // Where the platform cannot quit, the key has been taken but does nothing.
        if (!engine::platform::CanQuit()) return;
        engine::platform::Quit();
        world().quitRequested = true;
    } else if (s == gameOver) {
        MainMenuButtonClicked.Raise();
    } else if (s == guide) {
        HelpButtonBackcliked.Raise();
    } else if (s == shop) {
        ShopBackButtonClicked.Raise();
    } else if (s == settings) {
        SettingBackButtonClicked.Raise();
    } else if (s == pause) {
        // Set before the event, as in OnResumeButton, so the next back press pauses again unless a
        // handler shows another screen.
        lastScreen = hud;
        ResumeButtonclicked.Raise();
    } else if (s == hud) {
        PauseButtonclicked.Raise();
    } else if (s == continueMenu) {
        ContinueBackClicked.Raise();
    }
}

// --- display operations ---

void UIManager::DisplayTitlecard(bool isShown) {
    if (isShown) lastScreen = titlecard;
    Show(titlecard, isShown);
}

void UIManager::DisplayGameOver(bool isShown) {
    if (isShown) lastScreen = gameOver;
    // Runs on hiding as well as showing, so a playing state set before this call is lost.
    gameState = GameState::start;
    Show(gameOver, isShown);
}

void UIManager::DisplayHUD(bool isShown) {
    if (isShown) lastScreen = hud;
    Show(hud, isShown);
}

void UIManager::DisplayPause(bool isShown) {
    if (isShown) lastScreen = pause;
    Show(pause, isShown);
}

void UIManager::DisplayContinue(bool isShown) {
    if (isShown) lastScreen = continueMenu;
    Show(continueMenu, isShown);
}

void UIManager::DisplaySetting(bool isShown) {
    // Hiding also moves the back key, to the title card, but does not show that card; the same
    // holds for DisplayHelp.
    lastScreen = isShown ? settings : titlecard;
    Show(settings, isShown);
}

void UIManager::DisplayHelp(bool isShown) {
    lastScreen = isShown ? guide : titlecard;
    Show(guide, isShown);
}

void UIManager::DisplayShop(bool isShown) {
    if (isShown) {
        lastScreen = shop;
    } else if (gameState == GameState::playing) {
        DisplayContinue(true);
        lastScreen = continueMenu;
    } else {
        lastScreen = titlecard;
    }
    Show(shop, isShown);
}

// --- texts ---

void UIManager::SetGameOverBestScore(std::int32_t score) {
    Write(gameOverBestScore, "BEST " + std::to_string(score));
}

void UIManager::SetGameOverCurrentScore(std::int32_t score) {
    Write(gameOverCurrentScore, std::to_string(score));
}

void UIManager::SetHUDBestScore(std::int32_t score) {
    Write(hudBestScore, std::to_string(score));
}

void UIManager::SetHUDCurrentScore(std::int32_t score) {
    Write(hudCurrentScore, std::to_string(score));
}

void UIManager::SetHUDCoins(std::int32_t coins) {
    // Outside a match the text keeps its last value, so gameState must be playing before the coins
    // are written.
    if (gameState == GameState::playing) Write(hudCoins, std::to_string(coins));
}

void UIManager::OnChangeBallColor() {
    ChangeBallColor.Raise();
}

void UIManager::OnUpdateHudCoins(std::int32_t amt) {
    UpdateHudCoins.Raise(amt);
}

// --- button entries ---

void UIManager::OnPlayButton() {
    // Set ahead of the event so that handlers writing the HUD coins get past the check in
    // SetHUDCoins.
    gameState = GameState::playing;
    PlayButtonClicked.Raise();
    DisplayTitlecard(false);
}

void UIManager::OnContinueMatchButton() {
    gameState = GameState::playing;
    ContinueMatchClicked.Raise();
    DisplayTitlecard(false);
}

void UIManager::OfferKeptMatch(std::int32_t turn) {
    // Without the button there is no offer to make, and the title picture stays as it is.
    if (buttons.continueMatch == nullptr) return;
    if (continueMatchTurn != nullptr) continueMatchTurn->text = "Turn " + std::to_string(turn);
    // Button and picture swap places: turn 10 shows the button and hides the picture, 0 or less
    // does the reverse.
    buttons.continueMatch->gameObject().SetActive(turn > 0);
    if (titlecardArt != nullptr) titlecardArt->SetActive(turn <= 0);
}

void UIManager::OnShopButton() {
    ShopButtonClicked.Raise();
}
void UIManager::OnSettingButton() {
    SettingButtonClicked.Raise();
}
void UIManager::OnSettingBackButton() {
    SettingBackButtonClicked.Raise();
}
void UIManager::OnShopBackButton() {
    ShopBackButtonClicked.Raise();
}

void UIManager::OnClickedcontinue() {
    // With no subscriber nothing would close the offer, so lastScreen must not move to the HUD
    // while the menu is still up.
    if (!ContinueClicked.HasHandlers()) return;
    lastScreen = hud;
    ContinueClicked.Raise();
}

void UIManager::OnBackClickedContinue() {
    ContinueBackClicked.Raise();
}
void UIManager::OnRateButton() {
    RateButtonClicked.Raise();
}
void UIManager::OnReplayButton() {
    ReplayButtonClicked.Raise();
}
void UIManager::OnMainMenuButton() {
    MainMenuButtonClicked.Raise();
}
void UIManager::OnPauseButton() {
    PauseButtonclicked.Raise();
}

void UIManager::OnResumeButton() {
    lastScreen = hud;
    ResumeButtonclicked.Raise();
}

void UIManager::OnPauseMainMenuButton() {
    // The state changes only if someone will act on the press; otherwise a running match would be
    // marked as ended and its coin updates dropped.
    if (!PauseMainMenuButtonclicked.HasHandlers()) return;
    gameState = GameState::start;
    PauseMainMenuButtonclicked.Raise();
}

void UIManager::OnPauseRestartButton() {
    // An unhandled restart likewise leaves the state untouched.
    if (!PauseRestartButtonclicked.HasHandlers()) return;
    gameState = GameState::playing;
    PauseRestartButtonclicked.Raise();
}

void UIManager::OnShowLeaderBoardButton() {
    LeaderBoardButtonclicked.Raise();
}
void UIManager::OnShowAchievementButton() {
    AchievementButtonclicked.Raise();
}
void UIManager::OnHelpButton() {
    HelpButtoncliked.Raise();
}
void UIManager::OnHelpBackButton() {
    HelpButtonBackcliked.Raise();
}
