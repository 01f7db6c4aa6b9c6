#include "engine/prefs/store_file.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

namespace engine::prefs_file {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
constexpr const char* kRemove = "DELETE FROM prefs WHERE key = ?1";

// Damaged: the file's contents cannot be trusted, so it is moved aside and replaced.
// Unusable: the file may be fine but we cannot write it (locked, read-only, no folder).
enum class Verdict { Ok, Damaged, Unusable };

struct Attempt {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    OpenedFile file;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// SQLITE_ROW, SQLITE_DONE or an error (including a failed prepare).
    int Step() { return rc_ == SQLITE_OK ? sqlite3_step(stmt_) : rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

Verdict VerdictFor(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_IOERR:
            return Verdict::Damaged;
        default:
            return Verdict::Unusable;
    }
}

Attempt Failed(Verdict verdict, std::string reason) {
    Attempt attempt;
    attempt.verdict = verdict;
    attempt.reason = std::move(reason);
    return attempt;
}

Attempt FailedSql(sqlite3* db, int rc) { return Failed(VerdictFor(rc), sqlite3_errmsg(db)); }

Attempt CheckIntegrity(sqlite3* db) {
    Statement check(db, "PRAGMA quick_check");
    int rc = check.Step();
    if (rc != SQLITE_ROW) return FailedSql(db, rc);
    std::string first = ColumnText(check.get(), 0);
    if (first != "ok") return Failed(Verdict::Damaged, "integrity check: " + first);
    return {};
}

/// Fresh (no tables) is fine; otherwise exactly our one table with our two columns.
Attempt CheckSchema(sqlite3* db, bool& fresh) {
    Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    std::vector<std::string> names;
    int rc;
    while ((rc = tables.Step()) == SQLITE_ROW) names.push_back(ColumnText(tables.get(), 0));
    if (rc != SQLITE_DONE) return FailedSql(db, rc);
    fresh = names.empty();
    if (fresh) return {};
    if (names.size() != 1 || names[0] != "prefs") return Failed(Verdict::Damaged, "unexpected tables");

    Statement columns(db, "PRAGMA table_info(prefs)");
    std::vector<std::pair<std::string, std::string>> found;  // name, declared type
    while ((rc = columns.Step()) == SQLITE_ROW)
        found.emplace_back(ColumnText(columns.get(), 1), ColumnText(columns.get(), 2));
    if (rc != SQLITE_DONE) return FailedSql(db, rc);
    const std::vector<std::pair<std::string, std::string>> expected = {{"key", "TEXT"}, {"value", "INTEGER"}};
    if (found != expected) return Failed(Verdict::Damaged, "unexpected columns in table prefs");
    return {};
}

Attempt LoadValues(sqlite3* db, std::vector<std::pair<std::string, int>>& values) {
    Statement select(db, "SELECT key, value FROM prefs");
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) {
        sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
        if (sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER ||
            value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            return Failed(Verdict::Damaged, "a value is not a 32-bit integer");
        values.emplace_back(ColumnText(select.get(), 0), static_cast<int>(value));
    }
    if (rc != SQLITE_DONE) return FailedSql(db, rc);
    return {};
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

Attempt CheckedOpen(sqlite3* db) {
    sqlite3_busy_timeout(db, 1000);
    Attempt attempt = CheckIntegrity(db);
    if (attempt.verdict != Verdict::Ok) return attempt;
    bool fresh = false;
    attempt = CheckSchema(db, fresh);
    if (attempt.verdict != Verdict::Ok) return attempt;
    std::vector<std::pair<std::string, int>> values;
    if (!fresh) {
        attempt = LoadValues(db, values);
        if (attempt.verdict != Verdict::Ok) return attempt;
    }

    // Values already read are worth keeping in memory even if we cannot write from here on.
    auto unusable = [&](std::string reason) {
        Attempt failed = Failed(Verdict::Unusable, std::move(reason));
        failed.file.values = std::move(values);
        return failed;
    };
    if (sqlite3_db_readonly(db, "main") == 1) return unusable("the file is read-only");
    // A rollback journal with a full sync per commit: a crash leaves the old or the new state.
    // (WAL needs shared memory the browser build does not have.)
    int rc = Exec(db, "PRAGMA journal_mode = DELETE");
    if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous = FULL");
    if (rc == SQLITE_OK && fresh) rc = Exec(db, kCreateTable);
    if (rc != SQLITE_OK) return unusable(sqlite3_errmsg(db));

    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    if (sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, kRemove, -1, &remove, nullptr) != SQLITE_OK) {
        sqlite3_finalize(upsert);
        return unusable(sqlite3_errmsg(db));
    }
    attempt.file.db = db;
    attempt.file.upsert = upsert;
    attempt.file.remove = remove;
    attempt.file.values = std::move(values);
    return attempt;
}

Attempt TryOpen(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        std::error_code ec;
        // A file we cannot even open is as good as damaged; a missing folder is not our file's fault.
        bool fileExists = std::filesystem::is_regular_file(path, ec);
        return Failed(fileExists ? Verdict::Damaged : Verdict::Unusable, std::move(reason));
    }
    Attempt attempt = CheckedOpen(db);
    if (!attempt.file.db) sqlite3_close(db);
    return attempt;
}

/// Renames the file (and any journal next to it) out of the way. Returns the new name, or
/// an empty string with `error` set.
std::string MoveAside(const std::string& path, std::error_code& error) {
    const std::string aside = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::filesystem::rename(path, aside, error);
    if (error) return {};
    // A leftover journal belongs to the damaged file; replaying it into a new one would be wrong.
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + companion, ignored))
            std::filesystem::rename(path + companion, aside + companion, ignored);
    }
    return aside;
}

void ReportUnusable(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "prefs: cannot use \"%s\" (%s); keeping preferences in memory only\n", path.c_str(),
                 reason.c_str());
}

}  // namespace

OpenedFile Open(const std::string& path) {
    Attempt attempt = TryOpen(path);
    if (attempt.verdict == Verdict::Damaged) {
        std::error_code error;
        std::string aside = MoveAside(path, error);
        if (aside.empty()) {
            std::fprintf(stderr,
                         "prefs: \"%s\" is damaged (%s) and could not be moved aside (%s); "
                         "keeping preferences in memory only\n",
                         path.c_str(), attempt.reason.c_str(), error.message().c_str());
            return {};
        }
        std::fprintf(stderr, "prefs: \"%s\" is damaged (%s); moved it to \"%s\", starting empty\n", path.c_str(),
                     attempt.reason.c_str(), aside.c_str());
        attempt = TryOpen(path);
    }
    if (attempt.verdict != Verdict::Ok) ReportUnusable(path, attempt.reason);
    return std::move(attempt.file);
}

}  // namespace engine::prefs_file
