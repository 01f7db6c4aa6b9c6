#pragma once
// The screen manager: shows and hides the game's screens, keeps track of the screen the
// back key acts on, turns every menu button into an event and writes the HUD and game-over
// numbers. It decides nothing: the match controller subscribes to its events and calls
// back into the display operations.
#include <cstdint>

#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui/ui_system.h"

class UIManager : public engine::Behaviour {
  public:
    enum class GameState : std::int32_t { start = 0, playing = 1 };

    // --- screens and texts (set by the scene) ---
    engine::GameObject* titlecard = nullptr;
    engine::GameObject* gameOver = nullptr;
    engine::GameObject* hud = nullptr;
    engine::UIText* gameOverCurrentScore = nullptr;
    engine::UIText* gameOverBestScore = nullptr;
    engine::UIText* hudCurrentScore = nullptr;
    engine::UIText* hudBestScore = nullptr;
    engine::UIText* hudCoins = nullptr;
    /// The fast-forward control's speed.
    engine::UIText* hudSpeed = nullptr;
    engine::GameObject* shop = nullptr;
    engine::GameObject* settings = nullptr;
    engine::GameObject* pause = nullptr;
    engine::GameObject* bottomHud = nullptr;
    engine::GameObject* guide = nullptr;
    engine::GameObject* continueMenu = nullptr;
    /// The title card's line under its Continue button ("Turn 10").
    engine::UIText* continueMatchTurn = nullptr;
    /// The title card's picture, which the Continue button stands in for.
    engine::GameObject* titlecardArt = nullptr;

    // --- button events ---
    engine::Event<> PlayButtonClicked;
    /// The title card's offer to play on the kept match was taken.
    engine::Event<> ContinueMatchClicked;
    engine::Event<> ShopButtonClicked;
    engine::Event<> RateButtonClicked;
    engine::Event<> ReplayButtonClicked;
    engine::Event<> MainMenuButtonClicked;
    engine::Event<> SettingButtonClicked;
    engine::Event<> SettingBackButtonClicked;
    engine::Event<> ShopBackButtonClicked;
    engine::Event<> PauseButtonclicked;
    engine::Event<> ResumeButtonclicked;
    engine::Event<> PauseMainMenuButtonclicked;
    engine::Event<> PauseRestartButtonclicked;
    engine::Event<> LeaderBoardButtonclicked;
    engine::Event<> AchievementButtonclicked;
    engine::Event<> ContinueAfterGameOver;  // kept for the scene; nothing raises it
    engine::Event<> HelpButtoncliked;
    engine::Event<> HelpButtonBackcliked;
    engine::Event<> ContinueClicked;
    engine::Event<> ContinueBackClicked;

    // --- set by code ---
    /// The screen the back key acts on.
    engine::GameObject* lastScreen = nullptr;
    GameState gameState = GameState::start;

    /// The chosen ball colour changed (the launcher repaints).
    static inline engine::Event<> ChangeBallColor;
    /// The coin count changed (the HUD rewrites its coins).
    static inline engine::Event<std::int32_t> UpdateHudCoins;

    /// The buttons of the screens, for the autoplay bot and the tests, which press them
    /// where a player would. Filled by the scene; any may be null in a bare manager.
    struct Buttons {
        engine::UIButton* play = nullptr;
        engine::UIButton* continueMatch = nullptr;
        engine::UIButton* shop = nullptr;
        engine::UIButton* settings = nullptr;
        engine::UIButton* help = nullptr;
        engine::UIButton* rate = nullptr;
        engine::UIButton* leaderboard = nullptr;
        engine::UIButton* achievements = nullptr;
        engine::UIButton* pause = nullptr;
        engine::UIButton* resume = nullptr;
        engine::UIButton* pauseRestart = nullptr;
        engine::UIButton* pauseMainMenu = nullptr;
        engine::UIButton* replay = nullptr;
        engine::UIButton* mainMenu = nullptr;
        engine::UIButton* settingsBack = nullptr;
        engine::UIButton* helpBack = nullptr;
        engine::UIButton* shopBack = nullptr;
        engine::UIButton* continueStars = nullptr;
        engine::UIButton* continueVideo = nullptr;
        engine::UIButton* continueNo = nullptr;
        engine::UIButton* sound = nullptr;
        engine::UIButton* music = nullptr;
        engine::UIButton* autoSpeed = nullptr;
        engine::UIButton* fastForward = nullptr;
        engine::UIButton* recall = nullptr;
    } buttons;

    // --- display operations: bookkeeping first, the show or hide last ---
    void DisplayTitlecard(bool isShown);
    void DisplayGameOver(bool isShown);
    void DisplayHUD(bool isShown);
    void DisplayPause(bool isShown);
    void DisplayContinue(bool isShown);
    void DisplaySetting(bool isShown);
    void DisplayHelp(bool isShown);
    void DisplayShop(bool isShown);

    // --- texts ---
    void SetGameOverBestScore(std::int32_t score);
    void SetGameOverCurrentScore(std::int32_t score);
    void SetHUDBestScore(std::int32_t score);
    void SetHUDCurrentScore(std::int32_t score);
    /// Only while a match is running.
    void SetHUDCoins(std::int32_t coins);

    static void OnChangeBallColor();
    static void OnUpdateHudCoins(std::int32_t amt);

    // --- button entries ---
    void OnPlayButton();
    void OnContinueMatchButton();
    /// The title card offers to play on a kept match standing at `turn`; 0 withdraws the offer.
    void OfferKeptMatch(std::int32_t turn);
    void OnShopButton();
    void OnSettingButton();
    void OnSettingBackButton();
    void OnShopBackButton();
    void OnClickedcontinue();
    void OnBackClickedContinue();
    void OnRateButton();
    void OnReplayButton();
    void OnMainMenuButton();
    void OnPauseButton();
    void OnResumeButton();
    void OnPauseMainMenuButton();
    void OnPauseRestartButton();
    void OnShowLeaderBoardButton();
    void OnShowAchievementButton();
    void OnHelpButton();
    void OnHelpBackButton();

  protected:
    void Start() override;
    /// The back key (Escape on a keyboard).
    void Update() override;

  private:
    void OnBackKey();
};
