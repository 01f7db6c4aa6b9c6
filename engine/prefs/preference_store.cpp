/*
 * Reads the file's rows into a map at open, serves lookups from it, and later commits just the
 * entries marked dirty. A deleted key stays in the map as an entry that is not present, so Flush
 * can tell the file which row to remove. While a transaction is open, the first write to each key
 * also saves its earlier entry in undo_; when the outermost one ends, those entries are put back
 * or the changes are flushed, now or at the frame's end.
 */
#include "engine/prefs/preference_store.h"

#include <cstdio>

#include "engine/platform/web_persist.h"
#include "engine/prefs/file_format.h"
#include "engine/prefs/open_store.h"

namespace engine {

const store::Schema& PreferenceStore::FileSchema() {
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

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path) {
    return FromFile(path, store::OpenStore(path, FileSchema()));
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path,
                                                       const store::FileFormat& format) {
    return FromFile(path, store::OpenWith(format, path, FileSchema()));
}

// file.rows must hold a list for the one table even when file.store is null, because rows[0] is
// read either way. Loaded entries start clean, so a Flush before any write commits nothing.
std::unique_ptr<PreferenceStore> PreferenceStore::FromFile(const std::string& path,
                                                           store::Opened file) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->path_ = path;
    // Every row fits its columns (a text key, a 32-bit value): the layer leaves out any other.
    for (const store::Row& row : file.rows[0])
        store->entries_.emplace(row[0].bytes, Entry{static_cast<int>(row[1].integer), true, false});
    store->store_ = std::move(file.store);  // null: in memory only (the layer has said why)
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

PreferenceStore::~PreferenceStore() = default;

// Finding the entry is not enough: a deleted key stays in the map until its removal is committed.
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
    // An unchanged value costs no commit. After DeleteKey the entry holds 0 but is not present, so
    // setting 0 still counts as a change.
    if (it != entries_.end() && it->second.present && it->second.value == value) return;
    // Must come before the entry changes, as it copies what the map holds now. It adds nothing to
    // entries_, so the iterator stays valid.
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
        // The first record wins: a key holding 5, set to 6 and then 7 in one transaction, goes
        // back to 5.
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
    // Marked before ending, so the destructor does not lower the depth a second time.
    done_ = true;
    store_.EndTransaction(true, true);
}

void PreferenceStore::Transaction::CommitAtFrameEnd() {
    if (done_) return;
    done_ = true;
    store_.EndTransaction(true, false);
}

void PreferenceStore::EndTransaction(bool keep, bool flushNow) {
    // Remembered until the depth is back at 0. At depth 2, an inner drop sets this and returns at
    // depth 1; the outer Commit() then reaches 0 and still undoes everything.
    if (!keep) transactionAbandoned_ = true;
    if (--transactionDepth_ > 0) return;
    if (transactionAbandoned_) {
        // Newest first is not needed: each key was remembered once, before its first write.
        for (auto& [key, before] : undo_) {
            if (before) {
                // The old dirty flag comes back too, so a write made before the transaction and
                // not yet flushed stays pending.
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
    // Returns before clearing flushAsked_, so a request made during a transaction is still there
    // for a later frame's end.
    if (transactionDepth_ > 0) return;
    flushAsked_ = false;
    if (!store_) return;
    std::vector<store::Change> changes;
    for (const auto& [key, entry] : entries_) {
        if (!entry.dirty) continue;
        store::Row row{store::TextValue(key)};
        if (entry.present) row.push_back(store::IntegerValue(entry.value));
        changes.push_back(store::Change{0, std::move(row), !entry.present});
    }
    if (changes.empty()) return;
    if (!store_->Commit(changes)) {
        ReportFlushFailure();
        return;
    }
    // Only after a successful commit may deleted entries go and dirty flags be cleared; earlier, a
    // failed commit would lose them.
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

void PreferenceStore::ReportFlushFailure() {
    // Keep the dirty flags: the next Flush retries. One line per run of failures, not per call.
    if (flushFailureReported_) return;
    flushFailureReported_ = true;
    std::fprintf(stderr, "prefs: could not save to \"%s\" (%s); changes stay in memory\n",
                 path_.c_str(), store_->LastError().c_str());
}

}  // namespace engine
