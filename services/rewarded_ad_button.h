#pragma once
// A button that starts a rewarded video and pays for a finished one: 100 stars (shop) or a
// continue (continue offer). It listens to the ad service only while its object is active.
#include <cstdint>
#include <string>

#include "engine/behaviour.h"
#include "engine/ui/ui_system.h"
#include "services/ad_service.h"

class UIManager;

class RewardedAdButton : public engine::Behaviour, public services::IAdsListener {
  public:
    enum RewardType : std::int32_t { ShopReward = 0, ContinueReward = 1 };

    // --- scene values ---
    UIManager* uiManager = nullptr;
    RewardType rewardType = ShopReward;
    engine::UIButton* rewardedBtn = nullptr;

    /// Bound to the button.
    void OnClick();
    void ShowRewardedAdForCoins();

    void OnAdsReady(const std::string& placementId) override;
    void OnAdsDidError(const std::string& message) override;
    void OnAdsDidStart(const std::string& placementId) override;
    void OnAdsDidFinish(const std::string& placementId, services::ShowResult result) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};
