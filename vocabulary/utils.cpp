/*
 * Keeps the coin balance and best score as integers in the preference store, reading the stored
 * value before each write.
 */
#include "vocabulary/utils.h"

#include <cstdint>
#include <limits>

#include "engine/prefs/preference_store.h"

namespace Ferrowind::Glimra {

int Utils::GetCoins() {
    return engine::Prefs().GetInt(PLAYER_PREFS_COIN, 0);
}

namespace {
// Adds to the stored balance rather than replacing it, and leaves the flush to the caller, which
// picks when to commit.
void SetCoins(int add) {
    // Widen and clamp so a huge balance saturates instead of overflowing.
    std::int64_t sum = static_cast<std::int64_t>(Utils::GetCoins()) + add;
    if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) sum = std::numeric_limits<int>::min();
    engine::Prefs().SetInt(Utils::PLAYER_PREFS_COIN, static_cast<int>(sum));
}
}  // namespace

void Utils::AddCoins(int add) {
    SetCoins(add);
    engine::Prefs().Flush();
}

void Utils::CollectCoin() {
    SetCoins(1);
    engine::Prefs().FlushAtFrameEnd();
}

int Utils::GetBestScore() {
    return engine::Prefs().GetInt(PLAYER_PREFS_BEST_SCORE, 1);
}

void Utils::SetBestScore(int score) {
    // An unsaved best reads as 1, so a first score of 1 is not stored but 2 is.
    if (score <= GetBestScore()) return;
    engine::Prefs().SetInt(PLAYER_PREFS_BEST_SCORE, score);
    engine::Prefs().Flush();
}

}  // namespace Ferrowind::Glimra
