#include "services/services_screen.h"

#include "services/ad_service.h"

// Stand-in bodies; the screens follow.
namespace services {
void ServicesScreen::ShowAchievements(const std::vector<AchievementInfo>&) {}
void ServicesScreen::ShowLeaderboard(const std::string&, const std::vector<ScoreEntry>&) {}
void ServicesScreen::ShowBanner(const std::string&) {}
void ServicesScreen::Close() {}
bool ServicesScreen::IsOpen() const { return false; }
ServicesScreen::~ServicesScreen() { LocalGameServices::Instance().ClearPresenter(this); }
void ServicesScreen::Awake() { LocalGameServices::Instance().SetPresenter(this); }
void ServicesScreen::Update() {}
void ServicesScreen::OnDestroy() { LocalGameServices::Instance().ClearPresenter(this); }
void ServicesScreen::ClearRows() {}
bool IsOverlayShowing() { return AdService::Instance().IsShowing(); }
}  // namespace services
