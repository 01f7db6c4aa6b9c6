#pragma once
// The match controller: set-up of the play field, the turn cycle, row generation, board
// events, loss / continue / game over and the menu commands. One behaviour on one object
// of the play scene. Its operations are split over several files by concern:
//   game_manager_setup.cpp   set-up, grid geometry
//   game_manager_turns.cpp   match start, turn cycle, difficulty
//   game_manager_rows.cpp    row generation
//   game_manager_events.cpp  reactions to bricks, pick-ups, destroyers; effect pool
//   game_manager_loss.cpp    loss, continue, game over, achievements, leaderboard
//   game_manager_menu.cpp    menu commands, tear-down
//   game_manager_kept.cpp    the unfinished match kept at each turn start, and its resume
#include <cstdint>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/physics_components.h"
#include "engine/ref.h"
#include "engine/world.h"
#include "match/kept_match.h"
#include "vocabulary/chosen_ball_color.h"

class UIManager;

namespace Ferrowind::Glimra {

class Player;
class VolleyControls;
class Cell;
class AddBall;
class AddCoin;
class Destroyer;
class IHitableByBall;

class GameManager : public engine::Behaviour {
  public:
    // --- scene values (tuning, templates, references) ---
    float speed = 0.0f;
    float spawnFrequency = 0.06f;
    std::int32_t numberOfColumn = 7;
    std::int32_t nTurnToUpgradeMaxCellCount = 1;
    std::int32_t upgradeMaxCellCount = 2;
    std::int32_t nTurnToUpgradeMinCellCount = 4;
    std::int32_t upgradeMinCellCount = 1;
    std::int32_t currentMinCellCount = 0;
    std::int32_t currentMaxCellCount = 0;
    const std::int32_t startMinCellCount = 1;
    std::vector<engine::Color> cellColors;
    std::int32_t colorStep = 10;
    std::int32_t numberOfPlayToShowInterstitial = 3;
    float brickProbability = 0.3f;
    float powerUpProbability = 0.1f;
    float emptyProbabilty = 0.2f;
    float addBallProbability = 0.75f;
    float maxSpawnProbability = 0.0f;
    std::vector<engine::Prefab> brickTemplates;
    std::vector<float> brickProbabilities;
    engine::Prefab addBallTemplate;
    engine::Prefab addCoinTemplate;
    engine::Prefab rowDestoyerTemplate;
    engine::Prefab columnDestoyerTemplate;
    engine::Prefab row_col_DestoyerTemplate;
    engine::BoxCollider* leftWall = nullptr;
    engine::BoxCollider* rightWall = nullptr;
    engine::BoxCollider* bottomWall = nullptr;
    engine::BoxCollider* topWall = nullptr;
    engine::GameObject* background = nullptr;
    UIManager* uiManager = nullptr;
    Player* player = nullptr;
    /// The volley's speed, restored when the pause ends. May be null (no HUD).
    VolleyControls* volleyControls = nullptr;

    // --- set by code ---
    engine::Rect screenRect;
    float stepX = 0.0f;
    float maxCellProbability = 0.0f;
    std::vector<engine::Ref<engine::GameObject>> cells;
    engine::GameObject* gridContainer = nullptr;
    engine::Vec3 bottomLimit;
    std::int32_t nTurn = 0;
    std::int32_t ballToAddCount = 0;
    /// The stock a match starts with (more than one only for late-game runs and benchmarks).
    std::int32_t startingBalls = 1;
    engine::Prefab particleTemplate;
    std::vector<engine::Ref<engine::GameObject>> particlesList;
    engine::GameObject* particlesParent = nullptr;
    engine::Vec2 inital{-2.5f, 3.4f};
    std::string adsGameId;
    std::int32_t continueCount = 0;
    bool canCollide = false;
    std::vector<engine::Ref<Destroyer>> destroyerList;
    std::vector<engine::Ref<Destroyer>> destroyerToBeDeleted;
    bool isLost = false;
    std::vector<engine::Ref<engine::GameObject>> TwoLineCellsList;
    /// A continue offer stands and can still be taken: from the moment it is shown until it
    /// is taken, declined or its match is torn down. Paying, the shop and a watched video
    /// act only while it holds.
    bool offerOpen = false;

    /// Set when set-up stopped on a bad scene value; the message says which.
    bool setUpFailed = false;
    std::string setUpError;
    /// Bumped whenever a match starts or is torn down, so a routine of an earlier match
    /// that is still waiting knows it must not act any more.
    std::uint64_t matchGeneration = 0;
    /// Counters for the autoplay report.
    std::int32_t bricksDestroyed = 0;
    std::int32_t continuesOffered = 0;

    /// Grid rows between the top row and the launcher; set at set-up.
    int fieldRows = 0;

    // --- set-up (game_manager_setup.cpp) ---
    void SubscribeToUIManager();
    void InitializeAds();
    void SetUpGrid();
    void SetUpLevelBounds();
    void SetUpPlayer();
    engine::Vec3 GetPositionFromModel(int x, int y) const;
    /// Truncated grid column and row of a board object from its local position.
    int GridColumn(const engine::GameObject& o) const;
    int GridRow(const engine::GameObject& o) const;

    // --- turn cycle (game_manager_turns.cpp) ---
    void StartGame();
    /// The game went out of sight: a match in play pauses as with the pause button, without
    /// the video card the button brings (game_manager_menu.cpp).
    void PauseWhileAway();
    void StartPlayer();
    void NextTurn();
    engine::Routine NextTurnRoutine();
    void MoveGrid();
    /// Drops dead line destroyers and has every live one collect its bricks again.
    void RefreshDestroyers();
    void UpgradeDifficulty();
    void OnTurnEnded();

    // --- row generation (game_manager_rows.cpp) ---
    void CreateLine();
    /// The brick template a weight draw `r` in [0, maxCellProbability] picks; -1 if none can be.
    int BrickTemplateIndex(float r) const;

    // --- board events (game_manager_events.cpp) ---
    void AddDestroyer(Destroyer* destroyer);
    void destroyer_OnCollision(Destroyer* sender);
    void DeletedDestroyer(Destroyer* destroyer);
    void AddCellsToDestoyer(Destroyer* destoyer);
    void AddBall_OnCollision(AddBall* sender);
    void AddCoin_OnCollision(AddCoin* sender);
    void Cell_OnDestroyedByBall(IHitableByBall* sender);
    engine::GameObject& GetParticleEffect();

    // --- loss, continue, game over (game_manager_loss.cpp) ---
    void OnGameLose(engine::Collider* col);
    engine::Routine GameOverRoutine();
    void GameOver();
    void OnClickContinue();
    void OnNoConitnue();
    void RemoveTwoLinesCells();
    void ContinueWithStars();
    void UnlockAchievement(int score);
    void AddScoreToLeaderBoard(int score);
    void ShowAds();

    // --- the kept match (game_manager_kept.cpp) ---
    /// Reads the kept match at set-up: a usable one is offered on the title card, an unusable
    /// one is dropped with a line on stderr.
    void LoadKeptMatch();
    /// The match as it stands at a turn start; `ids` (when given) gets the board object each
    /// kept entry stands for.
    KeptMatch CaptureMatch(std::vector<engine::ObjectId>* ids = nullptr) const;
    /// Writes the match at a turn start, in one transaction.
    void KeepMatch();
    /// Drops the kept match (a new match, a lost one), durably.
    void DiscardKeptMatch();
    /// Plays on the kept match from its turn start.
    void ResumeKeptMatch();
    /// ResumeKeptMatch where a turn start happens, after a frame's updates, so the rebuilt
    /// board goes through the very frames the kept one would have.
    engine::Routine ResumeKeptMatchRoutine();
    /// Takes a collected coin off the kept board (inside the transaction that pays it).
    void ForgetKeptCoin(const engine::GameObject& pickUp);
    /// The turn of the kept match the title card offers; 0 when there is none.
    int keptTurn() const { return kept_ ? kept_->turn : 0; }

    // --- menu commands (game_manager_menu.cpp) ---
    void OnPlayButtonClicked();
    void OnContinueMatchButtonClicked();
    void OnRateButtonClicked();
    void OnShopButtonClicked();
    void OnReplayButtonClicked();
    void OnMainMenuButtonClicked();
    void OnSettingButtonClicked();
    void OnSettingBackButtonClicked();
    void OnShopBackButtonClicked();
    void OnPauseButtonClicked();
    void Pause();
    void OnResumeButtonClicked();
    void OnHelpButtonClicked();
    void OnHelpButtonBackClicked();
    void OnPauseMainMenuButtonClicked();
    void OnPauseRestartButtonClicked();
    void ShowLeaderBoard();
    void ShowAchievement();
    void DisplayPlayer(bool isShown);
    /// Destroys the board and the balls of a match that is abandoned.
    void TearDownMatch();
    /// Destroys every board object, used line destroyers included (a destroyer a ball went
    /// through has left `cells` but is still on the board until its turn ends).
    void DestroyBoard();

    /// Takes an object out of `cells` (no-op when absent).
    void RemoveFromCells(const engine::GameObject& o);

  protected:
    void Start() override;  // set-up
    void OnDestroy() override;

  private:
    void CreateBrick(int x, int y);
    void CreatePowerUp(int x, int y);
    /// A brick of template `templateIndex` at column x, row y, on the board list.
    Cell* PlaceBrick(int templateIndex, int x, int y);
    void SetBrickNumber(Cell& cell, int n);
    /// A pick-up or line destroyer (`destroyerKind` 0 row, 1 column, 2 both) at x, y.
    engine::GameObject& PlacePowerUp(KeptObject::Kind kind, int destroyerKind, int x, int y);
    void RebuildObject(const KeptObject& kept);
    /// The title card's offer follows the kept match.
    void OfferKeptMatch();
    /// Stops set-up (setUpFailed, setUpError, a line on stderr) on unusable brick tables.
    bool CheckBrickTables();

    /// The kept match as last written, and the board object each of its entries stands for.
    std::optional<KeptMatch> kept_;
    std::vector<engine::ObjectId> keptIds_;
    /// Where the last slide leaves each board object (the slide may still have a frame to go
    /// when the turn starts).
    std::vector<std::pair<engine::ObjectId, engine::Vec3>> slideEnds_;
    /// The turn change is over and the launcher armed (also while a continue is offered).
    bool turnStarted_ = false;
};

}  // namespace Ferrowind::Glimra
