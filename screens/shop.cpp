#include "screens/shop.h"

// Stand-in bodies; the shop's rules follow.
void Shop::BuyBall(std::int32_t) {}
void Shop::UpdateCoins() {}
Shop::~Shop() {
    if (instance == this) instance = nullptr;
}
void Shop::OnEnable() {}
void Shop::Start() {}
void Shop::ShowCount() {}
