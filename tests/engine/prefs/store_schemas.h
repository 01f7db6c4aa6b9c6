#pragma once
// The stores' own tables, as the preferences and the game services declare them, for tests
// that write or read their files below the stores. A test that reads a file the real store
// wrote with them fails if they drift apart.
#include "engine/prefs/rows.h"

namespace storetest {

using engine::store::Kind;
using engine::store::Schema;

inline const Schema kPrefs{
    "prefs",
    "preferences",
    {{"prefs",
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value "
      "INTEGER NOT NULL)",
      {{"key", Kind::Text}, {"value", Kind::Int32}}}},
    {}};
inline const Schema kServices{
    "game services",
    "scores and achievements",
    {{"player",
      "CREATE TABLE IF NOT EXISTS player (id INTEGER PRIMARY KEY CHECK (id = 1), name TEXT NOT "
      "NULL, created_at TEXT NOT NULL)",
      {{"id", Kind::Int64}, {"name", Kind::Text}, {"created_at", Kind::Text}}},
     {"achievements",
      "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, unlocked_at TEXT NOT NULL)",
      {{"id", Kind::Text}, {"unlocked_at", Kind::Text}}},
     {"scores",
      "CREATE TABLE IF NOT EXISTS scores (seq INTEGER PRIMARY KEY AUTOINCREMENT, leaderboard "
      "TEXT NOT NULL, score INTEGER NOT NULL, player TEXT NOT NULL, achieved_at TEXT NOT NULL)",
      {{"seq", Kind::Int64},
       {"leaderboard", Kind::Text},
       {"score", Kind::Int64},
       {"player", Kind::Text},
       {"achieved_at", Kind::Text}}}},
    {"CREATE INDEX IF NOT EXISTS scores_by_board ON scores (leaderboard, score DESC, seq)"}};

}  // namespace storetest
