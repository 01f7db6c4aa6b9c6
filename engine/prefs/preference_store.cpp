#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <cstdio>

#include "engine/platform/web_persist.h"
#include "engine/prefs/store_file.h"

namespace engine {

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->path_ = path;
    prefs_file::OpenedFile file = prefs_file::Open(path);
    for (auto& [key, value] : file.values) store->entries_.emplace(std::move(key), Entry{value, false});
    store->db_ = file.db;
    store->upsert_ = file.upsert;
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

PreferenceStore::~PreferenceStore() {
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? defaultValue : it->second.value;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.emplace(std::string(key), Entry{value, true});
    } else if (it->second.value != value) {
        it->second = Entry{value, true};
    }
}

bool PreferenceStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void PreferenceStore::Flush() {
    if (!db_) return;
    bool anyDirty = false;
    for (const auto& [key, entry] : entries_) anyDirty = anyDirty || entry.dirty;
    if (!anyDirty) return;

    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ReportFlushFailure("begin");
        return;
    }
    for (const auto& [key, entry] : entries_) {
        if (!entry.dirty) continue;
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, entry.value);
        if (sqlite3_step(upsert_) != SQLITE_DONE) {
            ReportFlushFailure("write");
            sqlite3_reset(upsert_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ReportFlushFailure("commit");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    for (auto& [key, entry] : entries_) entry.dirty = false;
    flushFailureReported_ = false;
    // In the browser the file is in memory until copied to IndexedDB; a no-op elsewhere.
    platform::WebPersistSync();
}

void PreferenceStore::ReportFlushFailure(const char* what) {
    // Keep the dirty flags: the next Flush retries. One line per run of failures, not per call.
    if (flushFailureReported_) return;
    flushFailureReported_ = true;
    std::fprintf(stderr, "prefs: could not save to \"%s\" (%s: %s); changes stay in memory\n", path_.c_str(), what,
                 sqlite3_errmsg(db_));
}

}  // namespace engine
