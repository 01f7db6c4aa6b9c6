#pragma once
// Every kind of store file the game keeps, for tests that must hold on each of them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/prefs/page_format.h"
#include "engine/prefs/store_file.h"

struct FormatCase {
    const char* name;
    const engine::store::FileFormat* format;
    /// Makes commits to the file at `path` fail; the call it returns lets them through again.
    std::function<std::function<void()>(const std::string& path)> blockCommits;
};

inline std::vector<FormatCase> AllFormats() {
    static const engine::store::SqliteFormat sqlite;
    static const engine::store::PageFormat page;
    return {
        {"Sqlite", &sqlite,
         [](const std::string& path) -> std::function<void()> {
             // Another connection holding the write lock.
             sqlite3* blocker = nullptr;
             EXPECT_EQ(sqlite3_open(path.c_str(), &blocker), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             return [blocker] {
                 sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
                 sqlite3_close(blocker);
             };
         }},
        {"Page", &page,
         [](const std::string& path) -> std::function<void()> {
             // A folder where the new file is written.
             std::filesystem::create_directory(path + ".tmp");
             return [path] { std::filesystem::remove_all(path + ".tmp"); };
         }},
    };
}

/// Whether `name` is one of `format`'s companion files ("prefs.db-wal" beside "prefs.db").
inline bool IsCompanion(const engine::store::FileFormat& format, const std::string& name) {
    for (const std::string& c : format.Companions()) {
        if (name.size() > c.size() && name.compare(name.size() - c.size(), c.size(), c) == 0)
            return true;
    }
    return false;
}

inline void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

inline std::string FormatName(const testing::TestParamInfo<FormatCase>& info) {
    return info.param.name;
}
