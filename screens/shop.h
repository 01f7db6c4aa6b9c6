#pragma once
// The ball shop: choose an unlocked colour, or buy a locked one for `cost` stars. Unlocks and
// the chosen colour are saved; a change reaches the launcher through ChangeBallColor.
#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ui/ui_system.h"

class BallProduct;

class Shop : public engine::Behaviour {
  public:
    // --- scene values ---
    std::vector<BallProduct*> ballProducts;
    std::vector<engine::Color> colors;
    engine::UIText* coinsCountText = nullptr;

    // --- set by code ---
    std::int32_t cost = 400;
    std::int32_t availableAmount = 0;
    static inline Shop* instance = nullptr;

    /// An entry's control: choose it if unlocked, else buy it if the stars suffice.
    void BuyBall(std::int32_t index);
    /// The shop's count and the HUD after coins changed elsewhere (a rewarded video).
    static void UpdateCoins();

  protected:
    void OnEnable() override;  // shown
    void OnDestroy() override;
    void Start() override;

  private:
    void ShowCount();
};
