#pragma once
// Coins and best score, read and written through the current preference store.
#include <string_view>

namespace Ferrowind::Glimra {

class Utils {
  public:
    static constexpr std::string_view PLAYER_PREFS_COIN = "COINS";
    static constexpr std::string_view PLAYER_PREFS_BEST_SCORE = "BEST_SCORE";

    /// 0 when never saved.
    static int GetCoins();
    /// Saves the balance plus `add` (negative spends; the balance may go below zero) and flushes.
    static void AddCoins(int add);
    /// A star picked up during a volley: like AddCoins(1), but the commit waits for the end
    /// of the frame, so the many stars of one frame cost one commit.
    static void CollectCoin();
    /// 1 when never saved.
    static int GetBestScore();
    /// Saves and flushes only a new record (score > GetBestScore()); otherwise does nothing.
    static void SetBestScore(int score);
};

}  // namespace Ferrowind::Glimra
