// What keeping the match costs the frame it is written in, on a real disk: the commit of a
// turn start (a full board, every piece one row lower than last turn) and the commit of a
// coin that also takes its pick-up off the kept board, each against one star's plain commit
// in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/prefs/preference_store.h"
#include "match/kept_match.h"
#include "vocabulary/utils.h"

namespace {

using Ferrowind::Glimra::KeptMatch;
using Ferrowind::Glimra::KeptObject;

/// A store folder of its own under the bench's working folder (a real disk, not tmpfs).
struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::current_path() / "kept-bench-XXXXXX").string();
        path = mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

/// A late, crowded board: `rows` full rows of seven pieces, a coin in each row.
KeptMatch Board(int rows, int turn) {
    KeptMatch m;
    m.turn = turn;
    m.stock = 120;
    m.rng = {0x1234567u + static_cast<std::uint64_t>(turn), 0x9u};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 7; ++c) {
            KeptObject o;
            o.kind = c == 3 ? KeptObject::Kind::CoinPickUp : KeptObject::Kind::Brick;
            o.column = c;
            o.row = -1 - r;
            o.number = 40 + turn + c;
            o.x = 0.4f + 0.8f * static_cast<float>(c);
            o.y = 3.0f - 0.8f * static_cast<float>(r) - 0.01f * static_cast<float>(turn);
            m.objects.push_back(o);
        }
    }
    return m;
}

void BM_StarCommit(benchmark::State& state) {
    Folder folder;
    auto store = engine::PreferenceStore::Open(folder.path + "prefs.sqlite");
    engine::SetPrefs(store.get());
    for (auto _ : state) Ferrowind::Glimra::Utils::AddCoins(1);
    engine::SetPrefs(nullptr);
    state.SetLabel("baseline: one star");
}
BENCHMARK(BM_StarCommit)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TurnStartCommit(benchmark::State& state) {
    Folder folder;
    auto store = engine::PreferenceStore::Open(folder.path + "prefs.sqlite");
    const int rows = static_cast<int>(state.range(0));
    int turn = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const KeptMatch m = Board(rows, ++turn);
        state.ResumeTiming();
        engine::PreferenceStore::Transaction save(*store);
        Ferrowind::Glimra::kept_match_store::Save(*store, m);
        save.Commit();
    }
    state.SetLabel(std::to_string(rows * 7) + " pieces");
}
BENCHMARK(BM_TurnStartCommit)->Arg(4)->Arg(11)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CoinTakenOffTheKeptBoard(benchmark::State& state) {
    Folder folder;
    auto store = engine::PreferenceStore::Open(folder.path + "prefs.sqlite");
    engine::SetPrefs(store.get());
    KeptMatch m = Board(11, 50);
    Ferrowind::Glimra::kept_match_store::Save(*store, m);
    store->Flush();
    std::size_t next = 3;
    for (auto _ : state) {
        engine::PreferenceStore::Transaction pay(*store);
        Ferrowind::Glimra::kept_match_store::MarkTaken(*store, m, next % m.objects.size());
        Ferrowind::Glimra::Utils::AddCoins(1);
        pay.Commit();
        next += 7;
    }
    engine::SetPrefs(nullptr);
    state.SetLabel("a star and its pick-up off a 77-piece board");
}
BENCHMARK(BM_CoinTakenOffTheKeptBoard)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
