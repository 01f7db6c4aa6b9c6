#include "engine/prefs/store_file.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/prefs/store_rows.h"

namespace engine::store {
namespace {

// Damaged: the file fails its check; it is set aside and salvaged.
// Busy: the file may be fine but cannot be used now (locked, a failed read, read-only, a
// journal we cannot open); it is left alone.
enum class Verdict { Ok, Damaged, Busy };

struct Attempt {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    sqlite3* db = nullptr;  // set when Ok
};

constexpr int kTries = 4;
constexpr int kBusyTimeoutMs = 250;

Attempt Failed(Verdict verdict, std::string reason) {
    Attempt a;
    a.verdict = verdict;
    a.reason = std::move(reason);
    return a;
}

/// Only what the machine may cure by itself counts as busy; anything else the file's bytes
/// caused (corrupt pages, a foreign header, an unsupported format number) is damage.
Verdict VerdictFor(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_PROTOCOL:
        case SQLITE_AUTH:
            return Verdict::Busy;
        default:
            return Verdict::Damaged;
    }
}

Attempt FailedSql(sqlite3* db, int rc) {
    return Failed(VerdictFor(rc), sqlite3_errmsg(db));
}

int Exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

std::string Text(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

/// Runs `sql` and hands each row to `row`; returns the final SQLite code.
template <typename RowFn>
int EachRow(sqlite3* db, const std::string& sql, RowFn row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    }
    sqlite3_finalize(stmt);
    return rc;
}

/// The full check: every page, every index against its table (a quick check skips indexes).
Attempt CheckIntegrity(sqlite3* db) {
    std::string first;
    const int rc =
        EachRow(db, "PRAGMA integrity_check(1)", [&](sqlite3_stmt* s) { first = Text(s, 0); });
    if (rc != SQLITE_DONE) return FailedSql(db, rc);
    if (first != "ok") return Failed(Verdict::Damaged, "integrity check: " + first);
    return {};
}

const char* DeclaredType(Kind kind) {
    return kind == Kind::Text ? "TEXT" : "INTEGER";
}

/// Tables are ours or absent (created later); each present one has exactly our columns, and
/// every value is of its column's kind.
Attempt CheckContents(sqlite3* db, const Schema& schema) {
    std::vector<std::string> names;
    int rc = EachRow(db, "SELECT name FROM sqlite_master WHERE type = 'table'",
                     [&](sqlite3_stmt* s) { names.push_back(Text(s, 0)); });
    if (rc != SQLITE_DONE) return FailedSql(db, rc);
    for (const std::string& name : names) {
        if (name == "sqlite_sequence" || name.rfind("sqlite_stat", 0) == 0) continue;
        const Table* table = nullptr;
        for (const Table& t : schema.tables) table = name == t.name ? &t : table;
        if (table == nullptr) return Failed(Verdict::Damaged, "unexpected table " + name);

        std::vector<std::pair<std::string, std::string>> found, expected;
        for (const Column& c : table->columns) expected.emplace_back(c.name, DeclaredType(c.kind));
        rc = EachRow(db, "PRAGMA table_info(" + name + ")",
                     [&](sqlite3_stmt* s) { found.emplace_back(Text(s, 1), Text(s, 2)); });
        if (rc != SQLITE_DONE) return FailedSql(db, rc);
        if (found != expected)
            return Failed(Verdict::Damaged, "unexpected columns in table " + name);

        std::string bad;
        rc = EachRow(db, "SELECT " + ColumnList(*table) + " FROM " + name, [&](sqlite3_stmt* s) {
            Row row = ReadRow(s, static_cast<int>(table->columns.size()));
            if (bad.empty() && !RowFits(*table, row)) bad = KeyName(row[0]);
        });
        if (rc != SQLITE_DONE) return FailedSql(db, rc);
        if (!bad.empty())
            return Failed(Verdict::Damaged,
                          "the value of " + bad + " in " + name + " is of the wrong kind");
    }
    return {};
}

/// Durable commits. Natively a write-ahead log with a full sync at each commit: one sync per
/// commit (a rollback journal needs four, and a sync of the folder besides), and a commit is
/// kept through a power cut. The browser's files live in memory and reach IndexedDB as a whole
/// after each flush, so a plain journal is all it needs there.
int MakeDurable(sqlite3* db) {
#ifdef __EMSCRIPTEN__
    int rc = Exec(db, "PRAGMA journal_mode = DELETE");
#else
    int rc = Exec(db, "PRAGMA journal_mode = WAL");
#endif
    return rc == SQLITE_OK ? Exec(db, "PRAGMA synchronous = FULL") : rc;
}

/// Tables and indexes that are missing (a new file, or one from before the spare copies).
int CreateMissing(sqlite3* db, const Schema& schema) {
    std::string sql = "BEGIN IMMEDIATE;";
    for (const Table& t : schema.tables) {
        sql += std::string(t.create) + ';';
        sql += CreateCopyIndexSql(t, 0) + ';' + CreateCopyIndexSql(t, 1) + ';';
    }
    for (const char* index : schema.indexes) sql += std::string(index) + ';';
    sql += "COMMIT";
    const int rc = Exec(db, sql);
    if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
    return rc;
}

/// A file we may write that still opens read-only says so in its header: damage.
Attempt ReadOnly(const std::string& path) {
    if (::access(path.c_str(), W_OK) == 0)
        return Failed(Verdict::Damaged, "its header marks it read-only");
    return Failed(Verdict::Busy, "the file is read-only");
}

Attempt TryOpen(const std::string& path, const Schema& schema) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Attempt a;
    if (rc != SQLITE_OK) {
        a = Failed(Verdict::Busy, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    } else {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        a = CheckIntegrity(db);
        if (a.verdict == Verdict::Ok) a = CheckContents(db, schema);
        if (a.verdict == Verdict::Ok && sqlite3_db_readonly(db, "main") == 1) a = ReadOnly(path);
        if (a.verdict == Verdict::Ok &&
            ((rc = MakeDurable(db)) != SQLITE_OK || (rc = CreateMissing(db, schema)) != SQLITE_OK))
            a = FailedSql(db, rc);
    }
    if (a.verdict == Verdict::Ok) {
        a.db = db;
    } else {
        sqlite3_close(db);
    }
    return a;
}

/// A name next to `path` that no earlier set-aside file has: "<path>.damaged-<unix time>",
/// then "-2", "-3", ... within the same second.
std::string FreeAsideName(const std::string& path) {
    const std::string stem =
        path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    std::string name = stem;
    for (int n = 2; std::filesystem::exists(name, ec) || std::filesystem::exists(name + "-wal", ec);
         ++n)
        name = stem + '-' + std::to_string(n);
    return name;
}

/// Renames the file and its companions out of the way. Returns the new name, or "" with `error`
/// set.
std::string MoveAside(const std::string& path, std::error_code& error) {
    const std::string aside = FreeAsideName(path);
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

std::size_t RowCount(const std::vector<SalvagedTable>& tables) {
    std::size_t n = 0;
    for (const SalvagedTable& t : tables) n += t.rows.size();
    return n;
}

void ReportBadKeys(const Schema& schema, const std::vector<SalvagedTable>& tables) {
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (const std::string& key : tables[i].badKeys)
            std::fprintf(stderr,
                         "%s: %s in %s could not be read back; it starts from its default\n",
                         schema.label, key.c_str(), schema.tables[i].name);
    }
}

Opened InMemoryWith(const Schema& schema, const std::vector<SalvagedTable>& rows) {
    Opened opened = OpenInMemory(schema);
    if (opened.db != nullptr) InsertRows(opened.db, schema, rows);
    return opened;
}

}  // namespace

Opened OpenInMemory(const Schema& schema) {
    Opened opened;
    if (sqlite3_open(":memory:", &opened.db) != SQLITE_OK ||
        CreateMissing(opened.db, schema) != SQLITE_OK) {
        sqlite3_close(opened.db);
        opened.db = nullptr;
    }
    return opened;
}

Opened Open(const std::string& path, const Schema& schema) {
    Attempt a;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0) {
#ifndef __EMSCRIPTEN__
            std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
#endif
        }
        a = TryOpen(path, schema);
        if (a.verdict != Verdict::Busy) break;
    }
    if (a.verdict == Verdict::Ok) return Opened{a.db, true};

    // Whatever can be read still serves this run, healthy file or damaged.
    const std::vector<SalvagedTable> rows = Salvage(path, schema, a.verdict == Verdict::Busy);
    if (a.verdict == Verdict::Busy) {
        std::fprintf(stderr,
                     "%s: cannot use \"%s\" now (%s); keeping %s in memory only until the next "
                     "start, the file is left as it is\n",
                     schema.label, path.c_str(), a.reason.c_str(), schema.what);
        return InMemoryWith(schema, rows);
    }

    std::error_code error;
    const std::string aside = MoveAside(path, error);
    if (aside.empty()) {
        std::fprintf(stderr,
                     "%s: \"%s\" is damaged (%s) and could not be moved aside (%s); keeping %s in "
                     "memory only\n",
                     schema.label, path.c_str(), a.reason.c_str(), error.message().c_str(),
                     schema.what);
        ReportBadKeys(schema, rows);
        return InMemoryWith(schema, rows);
    }
    Attempt fresh = TryOpen(path, schema);
    if (fresh.verdict != Verdict::Ok || !InsertRows(fresh.db, schema, rows)) {
        std::fprintf(stderr,
                     "%s: \"%s\" is damaged (%s); kept it as \"%s\", but cannot start a fresh file "
                     "(%s); keeping %s in memory only\n",
                     schema.label, path.c_str(), a.reason.c_str(), aside.c_str(),
                     fresh.db ? sqlite3_errmsg(fresh.db) : fresh.reason.c_str(), schema.what);
        sqlite3_close(fresh.db);
        ReportBadKeys(schema, rows);
        return InMemoryWith(schema, rows);
    }
    std::fprintf(stderr,
                 "%s: \"%s\" is damaged (%s); kept it as \"%s\" and carried its %zu readable rows "
                 "into a fresh file\n",
                 schema.label, path.c_str(), a.reason.c_str(), aside.c_str(), RowCount(rows));
    ReportBadKeys(schema, rows);
    return Opened{fresh.db, true};
}

}  // namespace engine::store
