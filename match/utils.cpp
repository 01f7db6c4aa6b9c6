/*
 * Keeps the coin balance and the best score in the preference store; both setters flush at once,
 * so a change does not wait for a later save.
 */
#include "match/utils.h"

#include <cstdint>
#include <limits>

#include "engine/prefs/preference_store.h"

namespace Ferrowind::Glimra {

int Utils::GetCoins() { return engine::Prefs().GetInt(PLAYER_PREFS_COIN, 0); }

// A negative `add` lowers the balance, which may go below zero.
void Utils::AddCoins(int add) {
    // Widen and clamp so a huge balance saturates instead of overflowing.
    std::int64_t sum = static_cast<std::int64_t>(GetCoins()) + add;
    if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) sum = std::numeric_limits<int>::min();
    engine::Prefs().SetInt(PLAYER_PREFS_COIN, static_cast<int>(sum));
    engine::Prefs().Flush();
}

int Utils::GetBestScore() { return engine::Prefs().GetInt(PLAYER_PREFS_BEST_SCORE, 1); }

void Utils::SetBestScore(int score) {
    // An equal score returns too, sparing a flush.
    if (score <= GetBestScore()) return;
    engine::Prefs().SetInt(PLAYER_PREFS_BEST_SCORE, score);
    engine::Prefs().Flush();
}

}  // namespace Ferrowind::Glimra
