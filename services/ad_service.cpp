#include "services/ad_service.h"

// Stand-in bodies; the service follows.
namespace services {
AdService& AdService::Instance() {
    static AdService service;
    return service;
}
void AdService::Initialize(const std::string& gameId, bool testMode) {
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
}
bool AdService::IsReady(const std::string&) const { return false; }
void AdService::Show(const std::string&) {}
void AdService::AddListener(IAdsListener*) {}
void AdService::RemoveListener(IAdsListener*) {}
bool AdService::IsShowing() const { return false; }
void AdService::SetPresenter(IAdPresenter* p) { presenter_ = p; }
void AdService::ClearPresenter(IAdPresenter* p) {
    if (presenter_ == p) presenter_ = nullptr;
}
void AdService::Finish(const std::string&, ShowResult) {}
void AdService::SetInStock(const std::string&, bool) {}
void AdService::ResetForTests() { *this = AdService(); }
bool AdService::Known(const std::string&) const { return false; }
}  // namespace services
