/*
 * Holds the id strings that reports are matched against. The local services also write them into
 * their rows, so a changed id no longer matches what was kept under it.
 */
#pragma once
// The game services' identifiers of the game's achievements and leaderboard.

class GPGSIds {
  public:
    static constexpr const char* achievement_extraordinary_player = "CgkIp7aL9vMbEAIQBQ";
    static constexpr const char* achievement_champ_player = "CgkIp7aL9vMbEAIQBA";
    static constexpr const char* achievement_fantastic_player = "CgkIp7aL9vMbEAIQAg";
    static constexpr const char* achievement_amazing_player = "CgkIp7aL9vMbEAIQAQ";
    static constexpr const char* leaderboard_best_score = "CgkIp7aL9vMbEAIQAA";
    static constexpr const char* achievement_mind_blowing_player = "CgkIp7aL9vMbEAIQAw";
};
