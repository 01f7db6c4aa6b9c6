#include "engine/prefs/store_file.h"

#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/prefs/store_rows.h"

namespace engine::store {
namespace {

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
/// every value is of its column's kind. The rows read on the way are what the file holds.
Attempt CheckContents(sqlite3* db, const Schema& schema, std::vector<std::vector<Row>>& rows) {
    rows.assign(schema.tables.size(), {});
    std::vector<std::string> names;
    int rc = EachRow(db, "SELECT name FROM sqlite_master WHERE type = 'table'",
                     [&](sqlite3_stmt* s) { names.push_back(Text(s, 0)); });
    if (rc != SQLITE_DONE) return FailedSql(db, rc);
    for (const std::string& name : names) {
        if (name == "sqlite_sequence" || name.rfind("sqlite_stat", 0) == 0) continue;
        std::size_t index = schema.tables.size();
        for (std::size_t t = 0; t < schema.tables.size(); ++t)
            index = name == schema.tables[t].name ? t : index;
        if (index == schema.tables.size())
            return Failed(Verdict::Damaged, "unexpected table " + name);
        const Table* table = &schema.tables[index];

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
            rows[index].push_back(std::move(row));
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

/// Commits on the open file, with each table's put and removal prepared once.
class SqliteRowStore : public RowStore {
  public:
    explicit SqliteRowStore(sqlite3* db) : db_(db) {}
    ~SqliteRowStore() override {
        for (sqlite3_stmt* stmt : puts_) sqlite3_finalize(stmt);
        for (sqlite3_stmt* stmt : removals_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    SqliteRowStore(const SqliteRowStore&) = delete;
    SqliteRowStore& operator=(const SqliteRowStore&) = delete;

    /// SQLITE_OK once every statement is ready.
    int Prepare(const Schema& schema) {
        for (const Table& t : schema.tables) {
            std::string slots;
            for (std::size_t i = 1; i <= t.columns.size(); ++i)
                slots += (i > 1 ? ", ?" : "?") + std::to_string(i);
            const std::string put = std::string("INSERT OR REPLACE INTO ") + t.name + " (" +
                                    ColumnList(t) + ") VALUES (" + slots + ")";
            const std::string removal =
                std::string("DELETE FROM ") + t.name + " WHERE " + t.columns[0].name + " = ?1";
            puts_.push_back(nullptr);
            removals_.push_back(nullptr);
            int rc = sqlite3_prepare_v2(db_, put.c_str(), -1, &puts_.back(), nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_prepare_v2(db_, removal.c_str(), -1, &removals_.back(), nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

    bool Commit(const std::vector<Change>& changes) override {
        if (changes.empty()) return true;
        if (Exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return Fail();
        for (const Change& change : changes) {
            if (change.table >= puts_.size() || change.row.empty()) {
                Exec(db_, "ROLLBACK");
                error_ = "a change names no row of this store";
                return false;
            }
            sqlite3_stmt* stmt = change.remove ? removals_[change.table] : puts_[change.table];
            if (change.remove) {
                BindValue(stmt, 1, change.row[0]);
            } else {
                BindRow(stmt, change.row);
            }
            const bool done = sqlite3_step(stmt) == SQLITE_DONE;
            if (!done) error_ = sqlite3_errmsg(db_);
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (!done) return RolledBack();
        }
        if (Exec(db_, "COMMIT") != SQLITE_OK) return Fail();
        return true;
    }

    std::string LastError() const override { return error_; }

  private:
    bool Fail() {
        error_ = sqlite3_errmsg(db_);
        return RolledBack();
    }
    bool RolledBack() {
        Exec(db_, "ROLLBACK");
        return false;
    }

    sqlite3* db_;
    std::vector<sqlite3_stmt*> puts_, removals_;  // by table
    std::string error_;
};

Attempt Open(const std::string& path, const Schema& schema) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Attempt a = Failed(Verdict::Busy, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return a;
    }
    // The store owns the connection from here, and closes it on every path.
    auto store = std::make_unique<SqliteRowStore>(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    std::vector<std::vector<Row>> rows;
    Attempt a = CheckIntegrity(db);
    if (a.verdict == Verdict::Ok) a = CheckContents(db, schema, rows);
    if (a.verdict == Verdict::Ok && sqlite3_db_readonly(db, "main") == 1) a = ReadOnly(path);
    if (a.verdict == Verdict::Ok &&
        ((rc = MakeDurable(db)) != SQLITE_OK || (rc = CreateMissing(db, schema)) != SQLITE_OK ||
         (rc = store->Prepare(schema)) != SQLITE_OK))
        a = FailedSql(db, rc);
    if (a.verdict == Verdict::Ok) {
        a.store = std::move(store);
        a.rows = std::move(rows);
    }
    return a;
}

}  // namespace

Attempt SqliteFormat::TryOpen(const std::string& path, const Schema& schema) const {
    return Open(path, schema);
}

std::vector<SalvagedTable> SqliteFormat::Salvage(const std::string& path, const Schema& schema,
                                                 bool ignoreLocks) const {
    return SalvageRows(path, schema, ignoreLocks);
}

std::vector<std::string> SqliteFormat::Companions() const {
    return {"-journal", "-wal", "-shm"};
}

}  // namespace engine::store
