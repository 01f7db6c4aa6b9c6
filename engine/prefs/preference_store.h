#pragma once
// The device's saved settings and progress: signed 32-bit integers by string key.
// Reads come from memory; only Flush() touches the disk, so a crash between flushes
// loses the unflushed writes but never leaves a half-written file.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
public:
    /// Opens or creates the store file. A damaged or unreadable file is moved aside
    /// (renamed with a ".damaged-<unix time>" suffix), the store starts empty and a line on
    /// stderr says so. A folder that cannot be written: the store keeps values in memory only
    /// and a line on stderr says so; the game runs on.
    static std::unique_ptr<PreferenceStore> Open(const std::string& path);
    /// Never touches the disk (tests, headless runs without a data folder).
    static std::unique_ptr<PreferenceStore> InMemory();

    ~PreferenceStore();  // does not flush: the app flushes on a clean exit
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Missing key -> defaultValue. Never allocates.
    int GetInt(std::string_view key, int defaultValue) const;
    /// Visible to later reads at once; durable only after the next Flush().
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    /// Writes every change so far in one transaction. A failure keeps the changes in memory
    /// (a later Flush retries) and is reported on stderr once, never thrown.
    void Flush();
    /// False when the store lives in memory only (InMemory(), or the file could not be used).
    bool IsPersistent() const { return db_ != nullptr; }

private:
    struct Entry {
        int value = 0;
        bool dirty = false;
    };

    PreferenceStore() = default;
    void ReportFlushFailure(const char* what);

    // std::less<> lets find() take a string_view without building a std::string.
    std::map<std::string, Entry, std::less<>> entries_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::string path_;
    bool flushFailureReported_ = false;
};

/// The process-wide store the game reads and writes through (set by the app at start; tests
/// set their own). Before any SetPrefs, or after SetPrefs(nullptr), this is a shared in-memory
/// store so code run without a data folder still works.
PreferenceStore& Prefs();
/// Not owning: the caller keeps `store` alive while it is current.
void SetPrefs(PreferenceStore* store);

}  // namespace engine
