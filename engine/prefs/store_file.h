#pragma once
// Opening, checking and (when damaged) setting aside the SQLite file behind PreferenceStore.
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::prefs_file {

struct OpenedFile {
    sqlite3* db = nullptr;            // null: the file cannot be used, keep values in memory
    sqlite3_stmt* upsert = nullptr;   // ?1 = key, ?2 = value; set whenever db is
    sqlite3_stmt* remove = nullptr;   // ?1 = key; set whenever db is
    std::vector<std::pair<std::string, int>> values;  // what the file held (may be set when db is null)
};

/// Opens or creates the store at `path`. Problems are reported on stderr here, so the
/// caller only has to look at whether a database came back.
OpenedFile Open(const std::string& path);

}  // namespace engine::prefs_file
