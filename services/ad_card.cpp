#include "services/ad_card.h"

// Stand-in bodies; the card follows.
namespace services {
void AdCard::Present(const std::string& placementId, bool) {
    AdService::Instance().Finish(placementId, ShowResult::Failed);
}
void AdCard::Close() {}
bool AdCard::canClose() const { return false; }
AdCard::~AdCard() { AdService::Instance().ClearPresenter(this); }
void AdCard::Awake() { AdService::Instance().SetPresenter(this); }
void AdCard::Update() {}
void AdCard::OnDestroy() { AdService::Instance().ClearPresenter(this); }
void AdCard::Refresh() {}
}  // namespace services
