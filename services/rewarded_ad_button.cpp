/*
 * Starts a rewarded video on a click and pays once the ad service reports it finished. The outcome
 * comes back through OnAdsDidFinish, not from the click, so the object must still be enabled when
 * the video ends.
 */
#include "services/rewarded_ad_button.h"

#include "audio/sound_manager.h"
#include "screens/shop.h"
#include "screens/toast.h"
#include "screens/ui_manager.h"
#include "vocabulary/utils.h"

namespace {
services::AdService& Ads() {
    return services::AdService::Instance();
}
}  // namespace

void RewardedAdButton::OnEnable() {
    // AddListener ignores a listener it already has, so enabling again cannot cause a double
    // payment.
    Ads().AddListener(this);
}

void RewardedAdButton::OnDisable() {
    Ads().RemoveListener(this);
}

void RewardedAdButton::OnClick() {
    ShowRewardedAdForCoins();
}

void RewardedAdButton::ShowRewardedAdForCoins() {
    if (auto* sm = Ferrowind::Glimra::SoundManager::instance) sm->PlaySfxMusic("button");
    // Asking first lets this button answer with its own message; Show would report the failure
    // only to the listeners.
    if (Ads().IsReady(services::AdService::kRewardedPlacement)) {
        Ads().Show(services::AdService::kRewardedPlacement);
        return;
    }
    // No video now: the button stays off for the rest of this scene.
    if (rewardedBtn != nullptr) rewardedBtn->interactable = false;
    if (Toast::instance != nullptr) Toast::instance->ShowMessage("No Video ADs is available", 1.5f);
}

void RewardedAdButton::OnAdsReady(const std::string&) {}

void RewardedAdButton::OnAdsDidError(const std::string&) {}

void RewardedAdButton::OnAdsDidStart(const std::string&) {}

void RewardedAdButton::OnAdsDidFinish(const std::string& placementId, services::ShowResult result) {
    // Listeners hear about every placement, so interstitials, skipped videos and failed shows are
    // dropped here.
    if (result != services::ShowResult::Finished ||
        placementId != services::AdService::kRewardedPlacement) {
        return;
    }
    if (rewardType != ShopReward) {
        if (uiManager != nullptr) uiManager->OnClickedcontinue();
        return;
    }
    Ferrowind::Glimra::Utils::AddCoins(100);
    Shop::UpdateCoins();
    if (Toast::instance != nullptr)
        Toast::instance->ShowMessage("Congrats! You've got 100 stars!", 3.0f);
}
