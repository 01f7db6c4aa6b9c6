// Set-up of the play field: runs once, when the controller starts. Who hears whom:
// game_manager_wiring.md.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/sound_manager.h"
#include "engine/platform/platform.h"
#include "engine/prefs/preference_store.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "screens/ui_manager.h"
#include "services/ad_service.h"
#include "vocabulary/camera_tools.h"
#include "vocabulary/saved_keys.h"

namespace Ferrowind::Glimra {

namespace {

/// Truncated toward zero, after float noise around a whole number is snapped away: a board
/// piece that slid many cells must not read as the row above just because it sits at
/// -4.9999995 instead of -5.
int TruncatedIndex(float v) {
    // Only values within 0.001 of a whole number are snapped. A piece sliding from -4 to -5 and
    // now at -4.6 is cut to -4, so it still counts in the row it is leaving.
    const float whole = std::round(v);
    if (std::fabs(v - whole) < 1e-3f) v = whole;
    return static_cast<int>(v);
}

}  // namespace

// The order matters: the screen rectangle gives the cell size, the bounds and the launcher use
// both, and the kept match is checked against the number of rows found on the way.
void GameManager::Start() {
    engine::platform::KeepScreenAwake(true);
    if (SoundManager::instance) SoundManager::instance->PlayBgMusic("Game");

    // Leaves before any event is subscribed, so after a failed check the menu commands reach
    // nothing here.
    if (!CheckBrickTables()) return;

    chosenBallColor =
        engine::Prefs().GetInt(SavedKeys::SELECTED_INDEX, SavedKeys::SELECTED_INDEX_DEFAULT);
    particlesList.clear();
    particlesList.reserve(16);
    SubscribeToUIManager();
    InitializeAds();
    screenRect = CameraTools::GetScreenRect();
    SetUpGrid();
    SetUpLevelBounds();
    SetUpPlayer();
    LoadKeptMatch();
}

// Reports the first problem found; each later check runs only while there is none. setUpFailed
// then keeps ResumeKeptMatch from running.
bool GameManager::CheckBrickTables() {
    const char* problem = nullptr;
    if (brickProbabilities.size() != brickTemplates.size()) {
        problem = "the brick templates and their weights do not have the same length";
    } else {
        float total = 0.0f;
        for (float w : brickProbabilities) total += w;
        // Without a positive total no brick template can ever be drawn.
        if (!(total > 0.0f)) problem = "the brick weights do not add up to more than 0";
    }
    if (problem == nullptr && (nTurnToUpgradeMinCellCount < 1 || nTurnToUpgradeMaxCellCount < 1)) {
        problem = "the turns between difficulty steps must be at least 1";
    }
    // SetUpGrid divides by this count.
    if (problem == nullptr && numberOfColumn < 1) problem = "the grid needs at least one column";
    if (problem == nullptr) return true;
    setUpFailed = true;
    setUpError = problem;
    std::fprintf(stderr, "plinkstone: set-up stopped: %s\n", problem);
    return false;
}

// A missing screen manager or launcher simply leaves its events unconnected.
void GameManager::SubscribeToUIManager() {
    if (uiManager) {
        uiManager->PlayButtonClicked.Add(this, &GameManager::OnPlayButtonClicked);
        uiManager->ContinueMatchClicked.Add(this, &GameManager::OnContinueMatchButtonClicked);
        uiManager->RateButtonClicked.Add(this, &GameManager::OnRateButtonClicked);
        uiManager->MainMenuButtonClicked.Add(this, &GameManager::OnMainMenuButtonClicked);
        uiManager->ReplayButtonClicked.Add(this, &GameManager::OnReplayButtonClicked);
        uiManager->ShopButtonClicked.Add(this, &GameManager::OnShopButtonClicked);
        uiManager->SettingButtonClicked.Add(this, &GameManager::OnSettingButtonClicked);
        uiManager->SettingBackButtonClicked.Add(this, &GameManager::OnSettingBackButtonClicked);
        uiManager->ShopBackButtonClicked.Add(this, &GameManager::OnShopBackButtonClicked);
        uiManager->PauseButtonclicked.Add(this, &GameManager::OnPauseButtonClicked);
        uiManager->ResumeButtonclicked.Add(this, &GameManager::OnResumeButtonClicked);
        uiManager->PauseMainMenuButtonclicked.Add(this, &GameManager::OnPauseMainMenuButtonClicked);
        uiManager->PauseRestartButtonclicked.Add(this, &GameManager::OnPauseRestartButtonClicked);
        uiManager->AchievementButtonclicked.Add(this, &GameManager::ShowAchievement);
        uiManager->LeaderBoardButtonclicked.Add(this, &GameManager::ShowLeaderBoard);
        uiManager->HelpButtoncliked.Add(this, &GameManager::OnHelpButtonClicked);
        uiManager->HelpButtonBackcliked.Add(this, &GameManager::OnHelpButtonBackClicked);
        uiManager->ContinueClicked.Add(this, &GameManager::OnClickContinue);
        uiManager->ContinueBackClicked.Add(this, &GameManager::OnNoConitnue);
    }
    if (player) {
        player->Lose.Add(this, &GameManager::OnGameLose);
        // This list belongs to the class, not to one screen manager, and calls the launcher
        // directly; OnDestroy has to take it off again.
        UIManager::ChangeBallColor.Add(player, &Player::ChangeballColor);
    }
    if (uiManager) UIManager::UpdateHudCoins.Add(uiManager, &UIManager::SetHUDCoins);
}

void GameManager::OnDestroy() {
    // The class-wide lists outlive this scene: take off them the launcher and the screens
    // that Start put there.
    UIManager::ChangeBallColor.RemoveAllOf(player);
    UIManager::UpdateHudCoins.RemoveAllOf(uiManager);
}

void GameManager::InitializeAds() {
    services::AdService& ads = services::AdService::Instance();
    // The service is a shared instance that may already be running when this scene starts.
    if (!ads.IsInitialized()) ads.Initialize(adsGameId, false);
}

// Cells are square and sized by the shorter screen side: a 7 by 12 screen with 7 columns gives a
// stepX of 1.
void GameManager::SetUpGrid() {
    const float W = screenRect.width;
    const float H = screenRect.height;
    stepX = std::min(W, H) / static_cast<float>(numberOfColumn);
    gridContainer = &world().CreateObject("Grid");
    cells.clear();
    cells.reserve(128);
    // Starts from 0 and sums the same weights that BrickTemplateIndex walks, so a draw up to this
    // total covers them all.
    maxCellProbability = 0.0f;
    for (float w : brickProbabilities) maxCellProbability += w;
    maxSpawnProbability = brickProbability + powerUpProbability + emptyProbabilty;
    // The centre of column 0, row 0 in the grid's own coordinates; GridColumn and GridRow measure
    // from it.
    inital = {stepX * 0.5f, -stepX * 0.5f};
}

// Gives the field three cells less than the camera height and splits the rest evenly above and
// below. With a 7 by 12 screen and cells of 1, N is 12, the field F is 9 high and the margin m is
// 1.5.
void GameManager::SetUpLevelBounds() {
    const engine::Rect& R = screenRect;
    const float W = R.width;
    const float H = R.height;
    const float s = stepX;
    // Nearest whole number of cells, an exact half going to the even neighbour.
    const float camH = 2.0f * world().camera().orthographicSize;
    const int N = static_cast<int>(std::nearbyint(camH / s));
    const float F = s * static_cast<float>(N - 3);
    // Kept at 1 or more, even on a screen too low for three spare cells.
    fieldRows = std::max(N - 3, 1);
    const float h = s * 0.5f;
    const float m = (H - F) * 0.5f;

    bottomLimit = {0.0f, R.yMin() + m, 0.0f};
    if (topWall) {
        topWall->transform().SetPosition({0.0f, R.yMax() - m - 0.5f * s, 0.0f});
        topWall->SetSize({W + 1.0f, 1.0f});
    }
    if (bottomWall) {
        bottomWall->transform().SetPosition(bottomLimit - engine::Vec3{0.0f, 0.125f * s, 0.0f});
        bottomWall->SetSize({W + 1.0f, 1.0f});
    }
    // The side walls are sized before they are placed, since halfThickness below reads the new
    // width.
    if (leftWall) leftWall->SetSize({1.0f, H + 1.0f});
    if (rightWall) rightWall->SetSize({1.0f, H + 1.0f});

    if (background) {
        background->transform().SetLocalScale({W + 0.12f * W, F + 0.6f, 0.0f});
        if (topWall && bottomWall) {
            // Midway between the two walls, so both must already be in position.
            background->transform().SetPosition(
                (topWall->transform().position() + bottomWall->transform().position()) / 2.0f);
        }
    }
    // The columns are centred on the camera, and each side wall stands just outside its
    // outer column, so both outer columns are whole on screen and every part of them can be
    // reached by a ball.
    const float columnsHalf = 0.5f * s * static_cast<float>(numberOfColumn);
    const auto halfThickness = [](const engine::BoxCollider& wall) {
        // The absolute value keeps a mirrored wall, with a negative scale, from being pushed into
        // the columns.
        return 0.5f * wall.size().x * std::fabs(wall.transform().lossyScale().x);
    };
    if (leftWall) {
        leftWall->transform().SetPosition({-columnsHalf - halfThickness(*leftWall), 0.0f, 0.0f});
    }
    if (rightWall) {
        rightWall->transform().SetPosition({columnsHalf + halfThickness(*rightWall), 0.0f, 0.0f});
    }
    // The grid's origin is the left edge of the first column. With 7 columns of width 1 it lies at
    // x -3.5, and the column centres run from -3 to 3.
    gridContainer->transform().SetPosition({-columnsHalf, R.yMax() - h - m, 0.0f});
}

// Multiplies the launcher's present scale, so a second call would enlarge it again.
void GameManager::SetUpPlayer() {
    if (player == nullptr) return;
    const float ballScale = stepX * 1.4f;
    engine::Transform& t = player->transform();
    t.SetLocalScale(t.localScale() * ballScale);
    player->Speed = speed;
    player->SpawnFrequency = spawnFrequency;
    player->BallScale = ballScale;
    player->ScreenRect = screenRect;
    // Comes after the fields above are set, so the dots are set up with the final values in place.
    player->SetUpTrajectoryDots();
    player->TurnEnded.Add(this, &GameManager::OnTurnEnded);
}

// Rows grow downward: with stepX 1, column 2 and row 3 give (2.5, -3.5).
engine::Vec3 GameManager::GetPositionFromModel(int x, int y) const {
    return {stepX * 0.5f + stepX * static_cast<float>(x),
            stepX * static_cast<float>(-y) - stepX * 0.5f, 0.0f};
}

// Undoes GetPositionFromModel: a local x of 2.5 gives (2.5 - 0.5) / 1 = 2.
int GameManager::GridColumn(const engine::GameObject& o) const {
    return TruncatedIndex((o.transform().localPosition().x - inital.x) / stepX);
}

// Unlike the row passed to GetPositionFromModel, the result is zero or negative on the board: row
// 3 at local y -3.5 reads as -3. Compare it only with other GridRow values.
int GameManager::GridRow(const engine::GameObject& o) const {
    return TruncatedIndex((o.transform().localPosition().y - inital.y) / stepX);
}

}  // namespace Ferrowind::Glimra
