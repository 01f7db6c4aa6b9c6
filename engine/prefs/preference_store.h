#pragma once
// The device's saved settings and progress: signed 32-bit integers by string key.
// Reads come from memory; only Flush() touches the disk, so a crash between flushes
// loses the unflushed writes but never leaves a half-written file.
//
// Every file the game keeps goes through this store, so a save that spans several keys
// (a purchase, a kept match) is written with a Transaction and lands whole or not at all.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::store {
class FileFormat;
class RowStore;
struct Opened;
struct Schema;
}  // namespace engine::store

namespace engine {

class PreferenceStore {
  public:
    /// Opens or creates the store file through the store layer (engine/prefs/open_store.h):
    /// a damaged file is set aside and every value still readable is carried into a fresh
    /// one; a file or folder that cannot be used now leaves the store in memory only. Each
    /// case says so in a line on stderr; the game runs on.
    static std::unique_ptr<PreferenceStore> Open(const std::string& path);
    /// The same on a given kind of file, whatever this build keeps (tests run the store on
    /// each kind).
    static std::unique_ptr<PreferenceStore> Open(const std::string& path,
                                                 const store::FileFormat& format);
    /// Never touches the disk (tests, headless runs without a data folder).
    static std::unique_ptr<PreferenceStore> InMemory();
    /// The one table the file holds: a text key and a 32-bit value per row.
    static const store::Schema& FileSchema();

    ~PreferenceStore();  // does not flush: the app flushes on a clean exit
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Missing key -> defaultValue. Never allocates.
    int GetInt(std::string_view key, int defaultValue) const;
    /// Visible to later reads at once; durable only after the next Flush().
    void SetInt(std::string_view key, int value);
    /// Forgets the key (later reads get their default); durable after the next Flush().
    void DeleteKey(std::string_view key);
    bool HasKey(std::string_view key) const;
    /// Writes every change so far in one transaction. A failure keeps the changes in memory
    /// (a later Flush retries) and is reported on stderr once, never thrown. Inside an open
    /// Transaction it waits: the transaction's Commit() flushes.
    void Flush();
    /// Asks for a Flush at the end of the current frame (the world's last step): every star
    /// a volley picks up in one frame shares one commit, so a frame never waits for more.
    void FlushAtFrameEnd() { flushAsked_ = true; }
    /// The world's end of frame: the Flush asked for, if any.
    void FlushIfAsked() {
        if (flushAsked_) Flush();
    }
    /// False when the store lives in memory only (InMemory(), or the file could not be used).
    bool IsPersistent() const { return store_ != nullptr; }

    /// Writes that must reach the disk together (a purchase: the stars, the unlock and the
    /// chosen colour). Use on the stack:
    ///     PreferenceStore::Transaction save(store);
    ///     store.SetInt(...); store.SetInt(...);   // code that flushes meanwhile only waits
    ///     save.Commit();                          // one commit for all of it
    /// Dropped without Commit(), it undoes its writes in memory too, so what the game shows
    /// never differs from what a restart would read. One begun while another is open joins
    /// it: only the outermost commits, and a joined one dropped uncommitted undoes them all.
    class Transaction {
      public:
        explicit Transaction(PreferenceStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        /// Keeps the writes and, for the outermost transaction, flushes them in one commit.
        void Commit();
        /// Keeps the writes for the frame's end commit (FlushAtFrameEnd): still one commit
        /// with nothing flushed between them, shared with the rest of the frame's writes.
        void CommitAtFrameEnd();

      private:
        PreferenceStore& store_;
        bool done_ = false;
    };

  private:
    struct Entry {
        int value = 0;
        bool present = true;  // false: deleted, the row goes at the next flush
        bool dirty = false;
    };

    PreferenceStore() = default;
    static std::unique_ptr<PreferenceStore> FromFile(const std::string& path, store::Opened file);
    void ReportFlushFailure();
    /// Before a write inside a transaction: remembers what the key held the first time.
    void RememberForUndo(std::string_view key);
    void EndTransaction(bool keep, bool flushNow);

    // std::less<> lets find() take a string_view without building a std::string.
    std::map<std::string, Entry, std::less<>> entries_;
    std::unique_ptr<store::RowStore> store_;  // null: in memory only
    std::string path_;
    bool flushFailureReported_ = false;
    bool flushAsked_ = false;

    int transactionDepth_ = 0;
    bool transactionAbandoned_ = false;
    std::vector<std::pair<std::string, std::optional<Entry>>>
        undo_;  // key, entry before (none: absent)
};

/// The process-wide store the game reads and writes through (set by the app at start; tests
/// set their own). Before any SetPrefs, or after SetPrefs(nullptr), this is a shared in-memory
/// store so code run without a data folder still works.
PreferenceStore& Prefs();
/// Not owning: the caller keeps `store` alive while it is current.
void SetPrefs(PreferenceStore* store);

}  // namespace engine
