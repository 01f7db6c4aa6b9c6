// What saving costs on this machine: one star's commit as the store makes it (a write-ahead
// log, one sync) against the rollback journal it replaced (four syncs and an unsynced
// delete) and against the page's own file, and the full check at open against the quick
// check it replaced.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/prefs/page_format.h"
#include "engine/prefs/preference_store.h"

namespace {

/// A store folder of its own under the bench's working folder (a real disk, not tmpfs).
struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::current_path() / "store-bench-XXXXXX").string();
        path = mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

/// A store as a player's looks after a while: the stars, the best score, the colours.
void FillLikeAPlayer(engine::PreferenceStore& store) {
    store.SetInt("COINS", 517);
    store.SetInt("BEST_SCORE", 142);
    store.SetInt("SelecetdIndex", 3);
    store.SetInt("GAMEOVER_COUNT", 2);
    for (int i = 0; i < 12; ++i) store.SetInt("Ball_Unlocked" + std::to_string(i), i % 2);
    store.Flush();
}

/// A star picked up at each step: one value changed and flushed.
void CommitStars(benchmark::State& state, engine::PreferenceStore& store) {
    FillLikeAPlayer(store);
    int coins = 0;
    for (auto _ : state) {
        store.SetInt("COINS", ++coins);
        store.Flush();
    }
}

void BM_StarCommit(benchmark::State& state) {
    Folder folder;
    CommitStars(state, *engine::PreferenceStore::Open(folder.path + "prefs.sqlite"));
    state.SetLabel("write-ahead log, synchronous=FULL");
}
BENCHMARK(BM_StarCommit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The page's own file on the same disk: the whole file written beside it, synced, renamed, and
// its folder synced.
void BM_StarCommitPageFile(benchmark::State& state) {
    Folder folder;
    const engine::store::PageFormat page;
    CommitStars(state, *engine::PreferenceStore::Open(folder.path + "prefs.rows", page));
    state.SetLabel("page file: write, sync, rename, sync folder");
}
BENCHMARK(BM_StarCommitPageFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The old setting, on the same kind of file, for the ratio.
void BM_StarCommitRollbackJournal(benchmark::State& state) {
    Folder folder;
    const std::string path = folder.path + "prefs.sqlite";
    { FillLikeAPlayer(*engine::PreferenceStore::Open(path)); }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES ('COINS', ?1)", -1,
                       &upsert, nullptr);
    int coins = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int(upsert, 1, ++coins);
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    state.SetLabel("rollback journal, synchronous=FULL (before)");
}
BENCHMARK(BM_StarCommitRollbackJournal)->Unit(benchmark::kMicrosecond)->UseRealTime();

void Check(benchmark::State& state, const char* pragma) {
    Folder folder;
    const std::string path = folder.path + "prefs.sqlite";
    { FillLikeAPlayer(*engine::PreferenceStore::Open(path)); }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    for (auto _ : state) {
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, pragma, -1, &check, nullptr);
        while (sqlite3_step(check) == SQLITE_ROW) {
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
}
void BM_FullCheck(benchmark::State& state) {
    Check(state, "PRAGMA integrity_check(1)");
}
void BM_QuickCheck(benchmark::State& state) {
    Check(state, "PRAGMA quick_check");
}
BENCHMARK(BM_FullCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMicrosecond);

// The whole open at start, full check included.
void BM_OpenAtStart(benchmark::State& state) {
    Folder folder;
    const std::string path = folder.path + "prefs.sqlite";
    { FillLikeAPlayer(*engine::PreferenceStore::Open(path)); }
    for (auto _ : state) benchmark::DoNotOptimize(engine::PreferenceStore::Open(path));
}
BENCHMARK(BM_OpenAtStart)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OpenAtStartPageFile(benchmark::State& state) {
    Folder folder;
    const std::string path = folder.path + "prefs.rows";
    const engine::store::PageFormat page;
    { FillLikeAPlayer(*engine::PreferenceStore::Open(path, page)); }
    for (auto _ : state) benchmark::DoNotOptimize(engine::PreferenceStore::Open(path, page));
}
BENCHMARK(BM_OpenAtStartPageFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
