// Every truncation length and a flipped byte at every offset of a small store, both files:
// the game must never keep a damaged file, nor lose a value an independent reader can still
// get from it. CI walks every STORE_SWEEP_STRIDE-th case (default 61); scripts/store-sweep.sh
// walks all of them and prints the figures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/prefs/preference_store.h"
#include "services/gpgs_ids.h"
#include "services/local_game_services.h"

namespace {

namespace fs = std::filesystem;
using services::LocalGameServices;

std::size_t Stride() {
    const char* s = std::getenv("STORE_SWEEP_STRIDE");
    const long v = s != nullptr ? std::atol(s) : 61;
    return v > 0 ? static_cast<std::size_t>(v) : 61;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The game's messages would fill the log many thousand times over.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }

  private:
    int saved_ = -1;
};

/// One text column of the first row `sql` gives with `key` bound to ?1, or "" (and false).
bool LookUp(sqlite3* db, const std::string& sql, const std::string& key, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out = t ? t : "";
            found = true;
        }
    }
    sqlite3_finalize(stmt);
    return found;
}

/// What an independent reader still gets from a damaged copy: each expected row looked up by
/// its key, through the table's own key index and by a plain scan of the table, with the
/// schema read strictly and leniently (a cut file names b-trees past its end).
std::map<std::string, bool> Readable(const std::string& path, const std::string& table,
                                     const std::string& key, const std::string& value,
                                     const std::map<std::string, std::string>& expected) {
    std::map<std::string, bool> readable;
    for (const auto& [k, v] : expected) readable[k] = false;
    for (bool lenient : {false, true}) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            if (lenient) sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
            const std::string select = "SELECT " + value + " FROM " + table;
            for (const auto& [k, v] : expected) {
                std::string a, b;
                const bool byIndex = LookUp(db, select + " WHERE " + key + " = ?1", k, a) && a == v;
                const bool byScan =
                    LookUp(db, select + " NOT INDEXED WHERE " + key + " = ?1", k, b) && b == v;
                readable[k] = readable[k] || byIndex || byScan;
            }
        }
        sqlite3_close(db);
    }
    return readable;
}

bool PassesFullCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        LookUp(db, "PRAGMA integrity_check", "", result);
    sqlite3_close(db);
    return result == "ok";
}

struct Figures {
    int cases = 0;
    int setAside = 0;       // the game found damage and moved the file away
    int harmless = 0;       // nothing set aside and every value as saved (unused bytes)
    int keptDamaged = 0;    // the file left in place fails a full check or the game's next open
    int memoryOnly = 0;     // the run could not use the file at all
    int casesWithLoss = 0;  // a value an independent reader still had, but the game did not
    int lostValues = 0;
    int wrongValues = 0;    // the game shows a value that is not what was saved
    int missingValues = 0;  // saved values the game lacks, readable or not (the cost of the damage)
    std::string firstProblem;
    std::vector<std::string> problems;  // the first few, named

    void Note(bool problem, const std::string& name, const char* what) {
        if (!problem) return;
        if (firstProblem.empty()) firstProblem = name;
        if (problems.size() < 12) problems.push_back(name + ": " + what);
    }
};

void Print(const char* what, const Figures& f, bool memoryCounted) {
    std::printf("%s: %d cases: %d set aside, %d harmless", what, f.cases, f.setAside, f.harmless);
    if (memoryCounted) std::printf(", %d run in memory", f.memoryOnly);
    std::printf(
        "; kept damaged %d, cases losing a readable value %d (%d values), wrong values shown %d; "
        "saved "
        "values missing after the damage, readable or not: %d\n",
        f.keptDamaged, f.casesWithLoss, f.lostValues, f.wrongValues, f.missingValues);
    for (const std::string& p : f.problems) std::printf("  %s\n", p.c_str());
}

/// Runs `check` on the fixture damaged every way the stride allows.
template <typename CheckFn>
void Sweep(const std::string& fixture, const std::string& path, CheckFn check) {
    const std::size_t stride = Stride();
    for (std::size_t length = 0; length < fixture.size(); length += stride)
        check("cut to " + std::to_string(length), fixture.substr(0, length));
    for (std::size_t at = 0; at < fixture.size(); at += stride) {
        std::string flipped = fixture;
        flipped[at] = static_cast<char>(flipped[at] ^ 0xff);
        check("byte " + std::to_string(at) + " flipped", flipped);
    }
    (void)path;
}

void FreshFolder(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

bool AnySetAside(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

class StoreSweep : public ::testing::Test {
  protected:
    void SetUp() override {
        // Memory-backed when the machine has it: the sweep is about bytes, not sync costs.
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::path(::testing::TempDir());
        dir = base / ("store_sweep_" + std::to_string(getpid()));
        FreshFolder(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(StoreSweep, PreferencesFile) {
    const std::map<std::string, int> saved = {
        {"COINS", 517},        {"BEST_SCORE", 142},   {"SelecetdIndex", 3}, {"Ball_Unlocked3", 1},
        {"Ball_Unlocked0", 1}, {"GAMEOVER_COUNT", 2}, {"IsSoundEnabled", 1}};
    std::map<std::string, std::string> expected;
    for (const auto& [k, v] : saved) expected[k] = std::to_string(v);
    const std::string path = (dir / "prefs.sqlite").string();
    {
        auto store = engine::PreferenceStore::Open(path);
        for (const auto& [k, v] : saved) store->SetInt(k, v);
        store->Flush();
    }
    const std::string fixture = ReadBytes(path);
    ASSERT_FALSE(fs::exists(path + "-wal"));
    const std::string copy = (dir / "oracle.sqlite").string();

    Figures f;
    QuietStderr quiet;
    Sweep(fixture, path, [&](const std::string& name, const std::string& bytes) {
        ++f.cases;
        FreshFolder(dir);
        WriteBytes(copy, bytes);
        const auto readable = Readable(copy, "prefs", "key", "value", expected);
        WriteBytes(path, bytes);

        int lost = 0, wrong = 0;
        bool persistent = false;
        {
            auto store = engine::PreferenceStore::Open(path);
            persistent = store->IsPersistent();
            for (const auto& [k, v] : saved) {
                const bool has = store->HasKey(k);
                if (has && store->GetInt(k, 0) != v) ++wrong;
                if (!has) ++f.missingValues;
                if ((!has || store->GetInt(k, 0) != v) && readable.count(k) && readable.at(k))
                    ++lost;
            }
        }
        const bool aside = AnySetAside(dir);
        bool kept = fs::exists(path) && fs::file_size(path) > 0 && !PassesFullCheck(path);
        if (!kept && fs::exists(path)) {
            // The game's own next start must find nothing to complain about.
            testing::internal::CaptureStderr();
            engine::PreferenceStore::Open(path);
            kept = testing::internal::GetCapturedStderr().find("damaged") != std::string::npos;
        }
        f.setAside += aside;
        f.memoryOnly += !persistent;
        f.harmless += !aside && persistent && lost == 0 && wrong == 0;
        f.keptDamaged += kept;
        f.casesWithLoss += lost > 0;
        f.lostValues += lost;
        f.wrongValues += wrong;
        f.Note(kept, name, "damaged file kept");
        f.Note(lost > 0, name, "readable value lost");
        f.Note(wrong > 0, name, "wrong value shown");
        f.Note(!persistent, name, "ran in memory");
    });
    Print("preferences", f, true);
    EXPECT_EQ(f.keptDamaged, 0) << f.firstProblem;
    EXPECT_EQ(f.lostValues, 0) << f.firstProblem;
    EXPECT_EQ(f.wrongValues, 0) << f.firstProblem;
    EXPECT_EQ(f.memoryOnly, 0) << f.firstProblem;
}

TEST_F(StoreSweep, GameServicesFile) {
    LocalGameServices& gs = LocalGameServices::Instance();
    const auto useFolder = [&] {
        gs.Shutdown();
        engine::platform::Reset();
        engine::platform::Hooks hooks;
        hooks.dataFolder = dir.string() + "/";
        engine::platform::Install(hooks);
    };
    const std::string path = (dir / LocalGameServices::kFileName).string();
    std::string now = "2026-05-01 09:30";
    gs.clock = [&] { return now; };
    useFolder();
    gs.Authenticate(nullptr);
    gs.ReportProgress(GPGSIds::achievement_amazing_player, 100.0, nullptr);
    now = "2026-05-02 10:00";
    gs.ReportProgress(GPGSIds::achievement_fantastic_player, 100.0, nullptr);
    const std::vector<std::pair<std::int64_t, std::string>> scores = {
        {31, "2026-05-01 09:41"}, {57, "2026-05-01 09:52"}, {44, "2026-05-02 10:03"}};
    for (const auto& [score, at] : scores) {
        now = at;
        gs.ReportScore(score, GPGSIds::leaderboard_best_score, nullptr);
    }
    gs.Shutdown();
    const std::string fixture = ReadBytes(path);
    ASSERT_FALSE(fs::exists(path + "-wal"));

    // Expected rows by key: achievements by id (their date), scores by seq (their date).
    const std::map<std::string, std::string> achievements = {
        {GPGSIds::achievement_amazing_player, "2026-05-01 09:30"},
        {GPGSIds::achievement_fantastic_player, "2026-05-02 10:00"}};
    std::map<std::string, std::string> scoreDates;
    for (std::size_t i = 0; i < scores.size(); ++i)
        scoreDates[std::to_string(i + 1)] = scores[i].second;
    const std::string copy = (dir / "oracle.db").string();

    Figures f;
    QuietStderr quiet;
    Sweep(fixture, path, [&](const std::string& name, const std::string& bytes) {
        ++f.cases;
        useFolder();
        FreshFolder(dir);
        WriteBytes(copy, bytes);
        const auto readableAchievements =
            Readable(copy, "achievements", "id", "unlocked_at", achievements);
        const auto readableScores = Readable(copy, "scores", "seq", "achieved_at", scoreDates);
        WriteBytes(path, bytes);

        int lost = 0, wrong = 0;
        for (const auto& a : gs.Achievements()) {
            auto it = achievements.find(a.id);
            if (it == achievements.end()) {
                wrong += a.unlocked;  // unlocked by the damage
                continue;
            }
            if (a.unlocked && a.unlockedAt != it->second) ++wrong;
            if (!a.unlocked) ++f.missingValues;
            if ((!a.unlocked || a.unlockedAt != it->second) && readableAchievements.at(a.id))
                ++lost;
        }
        const auto top = gs.TopScores(GPGSIds::leaderboard_best_score);
        for (std::size_t i = 0; i < scores.size(); ++i) {
            bool shown = false;
            for (const auto& e : top)
                shown = shown || (e.score == scores[i].first && e.date == scores[i].second);
            if (!shown && readableScores.at(std::to_string(i + 1))) ++lost;
            if (!shown) ++f.missingValues;
        }
        for (const auto& e : top) {
            bool saved = false;
            for (const auto& [score, at] : scores)
                saved = saved || (e.score == score && e.date == at);
            wrong += !saved;
        }
        gs.Shutdown();
        const bool aside = AnySetAside(dir);
        bool kept = fs::exists(path) && fs::file_size(path) > 0 && !PassesFullCheck(path);
        if (!kept && fs::exists(path)) {
            useFolder();
            testing::internal::CaptureStderr();
            gs.Achievements();
            kept = testing::internal::GetCapturedStderr().find("damaged") != std::string::npos;
            gs.Shutdown();
        }
        f.setAside += aside;
        f.harmless += !aside && lost == 0 && wrong == 0;
        f.keptDamaged += kept;
        f.casesWithLoss += lost > 0;
        f.lostValues += lost;
        f.wrongValues += wrong;
        f.Note(kept, name, "damaged file kept");
        f.Note(lost > 0, name, "readable value lost");
        f.Note(wrong > 0, name, "wrong value shown");
    });
    gs.clock = nullptr;
    engine::platform::Reset();
    Print("game services", f, false);
    EXPECT_EQ(f.keptDamaged, 0) << f.firstProblem;
    EXPECT_EQ(f.lostValues, 0) << f.firstProblem;
    EXPECT_EQ(f.wrongValues, 0) << f.firstProblem;
}

}  // namespace
