#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <cstdio>

#include "engine/platform/web_persist.h"
#include "engine/prefs/store_file.h"

namespace engine {

namespace {

const store::Schema& PrefsSchema() {
    static const store::Schema schema{
        "prefs",
        "preferences",
        {{"prefs",
          "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
          "NULL)",
          {{"key", store::Kind::Text}, {"value", store::Kind::Int32}}}},
        {}};
    return schema;
}

}  // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->path_ = path;
    store::Opened file = store::Open(path, PrefsSchema());
    if (file.db == nullptr) return store;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(file.db, "SELECT key, value FROM prefs", -1, &select, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(select) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(select, 0));
            store->entries_.emplace(std::string(key ? key : "", size),
                                    Entry{sqlite3_column_int(select, 1), true, false});
        }
    }
    sqlite3_finalize(select);
    if (!file.persistent ||
        sqlite3_prepare_v2(file.db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                           &store->upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(file.db, "DELETE FROM prefs WHERE key = ?1", -1, &store->remove_,
                           nullptr) != SQLITE_OK) {
        // In memory only (the layer has said why): what was read is all this run has.
        sqlite3_finalize(store->upsert_);
        sqlite3_finalize(store->remove_);
        store->upsert_ = store->remove_ = nullptr;
        sqlite3_close(file.db);
        return store;
    }
    store->db_ = file.db;
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

PreferenceStore::~PreferenceStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    sqlite3_close(db_);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = entries_.find(key);
    return it == entries_.end() || !it->second.present ? defaultValue : it->second.value;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.present;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.present && it->second.value == value) return;
    RememberForUndo(key);
    if (it == entries_.end()) {
        entries_.emplace(std::string(key), Entry{value, true, true});
    } else {
        it->second = Entry{value, true, true};
    }
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.present) return;
    RememberForUndo(key);
    it->second = Entry{0, false, true};
}

void PreferenceStore::RememberForUndo(std::string_view key) {
    if (transactionDepth_ == 0) return;
    for (const auto& [seen, before] : undo_) {
        if (seen == key) return;
    }
    auto it = entries_.find(key);
    undo_.emplace_back(std::string(key),
                       it == entries_.end() ? std::nullopt : std::optional<Entry>(it->second));
}

PreferenceStore::Transaction::Transaction(PreferenceStore& store) : store_(store) {
    ++store_.transactionDepth_;
}

PreferenceStore::Transaction::~Transaction() {
    if (!done_) store_.EndTransaction(false, false);
}

void PreferenceStore::Transaction::Commit() {
    if (done_) return;
    done_ = true;
    store_.EndTransaction(true, true);
}

void PreferenceStore::Transaction::CommitAtFrameEnd() {
    if (done_) return;
    done_ = true;
    store_.EndTransaction(true, false);
}

void PreferenceStore::EndTransaction(bool keep, bool flushNow) {
    if (!keep) transactionAbandoned_ = true;
    if (--transactionDepth_ > 0) return;
    if (transactionAbandoned_) {
        // Newest first is not needed: each key was remembered once, before its first write.
        for (auto& [key, before] : undo_) {
            if (before) {
                entries_[key] = *before;
            } else {
                entries_.erase(key);
            }
        }
    }
    undo_.clear();
    const bool kept = !transactionAbandoned_;
    transactionAbandoned_ = false;
    if (kept && flushNow) Flush();
    if (kept && !flushNow) FlushAtFrameEnd();
}

void PreferenceStore::Flush() {
    if (transactionDepth_ > 0) return;
    flushAsked_ = false;
    if (!db_) return;
    bool anyDirty = false;
    for (const auto& [key, entry] : entries_) anyDirty = anyDirty || entry.dirty;
    if (!anyDirty) return;

    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ReportFlushFailure("begin");
        return;
    }
    if (!WriteDirtyEntries()) {
        ReportFlushFailure("write");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ReportFlushFailure("commit");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.present) {
            it = entries_.erase(it);
        } else {
            it->second.dirty = false;
            ++it;
        }
    }
    flushFailureReported_ = false;
    // In the browser the file is in memory until copied to IndexedDB; a no-op elsewhere.
    platform::WebPersistSync();
}

bool PreferenceStore::WriteDirtyEntries() {
    for (const auto& [key, entry] : entries_) {
        if (!entry.dirty) continue;
        sqlite3_stmt* stmt = entry.present ? upsert_ : remove_;
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (entry.present) sqlite3_bind_int(stmt, 2, entry.value);
        const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (!ok) return false;
    }
    return true;
}

void PreferenceStore::ReportFlushFailure(const char* what) {
    // Keep the dirty flags: the next Flush retries. One line per run of failures, not per call.
    if (flushFailureReported_) return;
    flushFailureReported_ = true;
    std::fprintf(stderr, "prefs: could not save to \"%s\" (%s: %s); changes stay in memory\n",
                 path_.c_str(), what, sqlite3_errmsg(db_));
}

}  // namespace engine
