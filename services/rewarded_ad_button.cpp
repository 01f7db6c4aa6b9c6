#include "services/rewarded_ad_button.h"

// Stand-in bodies; the rewards follow.
void RewardedAdButton::OnClick() { ShowRewardedAdForCoins(); }
void RewardedAdButton::ShowRewardedAdForCoins() {}
void RewardedAdButton::OnAdsReady(const std::string&) {}
void RewardedAdButton::OnAdsDidError(const std::string&) {}
void RewardedAdButton::OnAdsDidStart(const std::string&) {}
void RewardedAdButton::OnAdsDidFinish(const std::string&, services::ShowResult) {}
RewardedAdButton::~RewardedAdButton() { services::AdService::Instance().RemoveListener(this); }
void RewardedAdButton::OnEnable() { services::AdService::Instance().AddListener(this); }
void RewardedAdButton::OnDisable() { services::AdService::Instance().RemoveListener(this); }
