#pragma once
// The game services' own screens, drawn by us: the achievements list (name, what it asks,
// unlocked or not) and the leaderboard (top scores with dates), plus short banners (sign-in,
// an unlocked achievement). A modal overlay with a close button.
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/ui/ui_system.h"
#include "services/local_game_services.h"

namespace services {

class ServicesScreen : public engine::Behaviour, public IGameServicesPresenter {
  public:
    static constexpr int kRows = 10;

    // --- scene values ---
    engine::GameObject* panel = nullptr;  // the overlay; hidden until a screen is asked for
    engine::UIText* title = nullptr;
    std::vector<engine::UIText*> rowNames;
    std::vector<engine::UIText*> rowDetails;
    std::vector<engine::UIText*> rowStates;
    std::vector<engine::UIImage*> rowBadges;
    engine::UIText* emptyText = nullptr;
    engine::GameObject* banner = nullptr;
    engine::UIText* bannerText = nullptr;
    float bannerSeconds = 2.5f;
    // The scene's style: an unlocked state or the best score, a locked badge, the texts.
    engine::Color unlockedColor;
    engine::Color lockedColor;
    engine::Color textColor;
    engine::Color textDimColor;

    void ShowAchievements(const std::vector<AchievementInfo>& list) override;
    void ShowLeaderboard(const std::string& title, const std::vector<ScoreEntry>& top) override;
    void ShowBanner(const std::string& text) override;
    void Close();
    bool IsOpen() const;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void ClearRows();
    float bannerLeft_ = 0.0f;
};

/// Is one of the services' overlays (ad card, services screen) covering the game? Screens
/// beneath may skip their back-key handling while it is.
bool IsOverlayShowing();

}  // namespace services
