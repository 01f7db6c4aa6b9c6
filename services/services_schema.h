#pragma once
// The game services' tables: the one local player, the unlocked achievements and every score
// reported. Kept through the same store layer as the preferences: checked at open, salvaged
// when damaged. Only headers, so the store's own tests read the services' files with them too.
#include <cstddef>

#include "engine/prefs/rows.h"

namespace services {

inline const engine::store::Schema& ServicesSchema() {
    using engine::store::Kind;
    static const engine::store::Schema schema{
        "game services",
        "scores and achievements",
        {{"player",
          "CREATE TABLE IF NOT EXISTS player (id INTEGER PRIMARY KEY CHECK (id = 1), name TEXT NOT "
          "NULL,"
          " created_at TEXT NOT NULL)",
          {{"id", Kind::Int64}, {"name", Kind::Text}, {"created_at", Kind::Text}}},
         {"achievements",
          "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, unlocked_at TEXT NOT "
          "NULL)",
          {{"id", Kind::Text}, {"unlocked_at", Kind::Text}}},
         {"scores",
          "CREATE TABLE IF NOT EXISTS scores (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
          " leaderboard TEXT NOT NULL, score INTEGER NOT NULL, player TEXT NOT NULL,"
          " achieved_at TEXT NOT NULL)",
          {{"seq", Kind::Int64},
           {"leaderboard", Kind::Text},
           {"score", Kind::Int64},
           {"player", Kind::Text},
           {"achieved_at", Kind::Text}}}},
        {"CREATE INDEX IF NOT EXISTS scores_by_board ON scores (leaderboard, score DESC, seq)"}};
    return schema;
}

// The tables' places in the schema above.
enum : std::size_t { kPlayerTable, kAchievementTable, kScoreTable };

}  // namespace services
