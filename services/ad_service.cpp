#include "services/ad_service.h"

#include <algorithm>

namespace services {

AdService& AdService::Instance() {
    static AdService service;
    return service;
}

void AdService::Initialize(const std::string& gameId, bool testMode) {
    if (initialized_) return;  // once per process
    gameId_ = gameId;
    testMode_ = testMode;
    initialized_ = true;
    // The local service has its videos at hand as soon as it starts.
    Notify([](IAdsListener& l) { l.OnAdsReady(kRewardedPlacement); });
}

bool AdService::Known(const std::string& placementId) const {
    return placementId == kInterstitialPlacement || placementId == kRewardedPlacement;
}

bool AdService::IsReady(const std::string& placementId) const {
    if (!initialized_ || presenter_ == nullptr || presenter_->IsPresenting()) return false;
    if (!Known(placementId)) return false;
    return std::find(outOfStock_.begin(), outOfStock_.end(), placementId) == outOfStock_.end();
}

void AdService::Show(const std::string& placementId) {
    if (!IsReady(placementId)) {
        // The caller learns of it the way it learns of any show: through the listeners.
        const std::string message = !initialized_         ? "Ads are not initialised"
                                    : !Known(placementId) ? "Unknown placement"
                                                          : "No video is ready for this placement";
        Notify([&](IAdsListener& l) { l.OnAdsDidError(message); });
        Notify([&](IAdsListener& l) { l.OnAdsDidFinish(placementId, ShowResult::Failed); });
        return;
    }
    ++showCount_;
    Notify([&](IAdsListener& l) { l.OnAdsDidStart(placementId); });
    presenter_->Present(placementId, placementId == kRewardedPlacement);
}

void AdService::Finish(const std::string& placementId, ShowResult result) {
    // Copy: a listener may show another video or switch screens while being told.
    const std::string placement = placementId;
    Notify([&](IAdsListener& l) { l.OnAdsDidFinish(placement, result); });
    Notify([&](IAdsListener& l) { l.OnAdsReady(placement); });
}

template <class F>
void AdService::Notify(F&& call) {
    // Over a snapshot, skipping listeners removed meanwhile (a reward may hide the screen a
    // listener sits on, or even destroy it).
    const std::vector<IAdsListener*> snapshot = listeners_;
    for (IAdsListener* l : snapshot) {
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) call(*l);
    }
}

void AdService::AddListener(IAdsListener* listener) {
    if (listener == nullptr) return;
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void AdService::RemoveListener(IAdsListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool AdService::IsShowing() const {
    return presenter_ != nullptr && presenter_->IsPresenting();
}

void AdService::SetPresenter(IAdPresenter* presenter) {
    presenter_ = presenter;
}

void AdService::ClearPresenter(IAdPresenter* presenter) {
    if (presenter_ == presenter) presenter_ = nullptr;
}

void AdService::SetInStock(const std::string& placementId, bool inStock) {
    outOfStock_.erase(std::remove(outOfStock_.begin(), outOfStock_.end(), placementId),
                      outOfStock_.end());
    if (!inStock) outOfStock_.push_back(placementId);
}

void AdService::ResetForTests() {
    initialized_ = false;
    testMode_ = false;
    gameId_.clear();
    // The presenter stays: it belongs to the scene and leaves when its object goes.
    listeners_.clear();
    outOfStock_.clear();
    showCount_ = 0;
}

}  // namespace services
