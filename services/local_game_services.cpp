#include "services/local_game_services.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

#include "engine/platform/platform.h"
#include "engine/prefs/store_file.h"
#include "services/gpgs_ids.h"

namespace services {

namespace {

struct Catalog {
    const char* id;
    const char* name;
    const char* description;
};

// In the order a player earns them (the turn each asks for is the match controller's rule).
const Catalog kAchievements[] = {
    {GPGSIds::achievement_amazing_player, "Amazing Player", "Reach turn 25"},
    {GPGSIds::achievement_fantastic_player, "Fantastic Player", "Reach turn 75"},
    {GPGSIds::achievement_mind_blowing_player, "Mind-blowing Player", "Reach turn 125"},
    {GPGSIds::achievement_champ_player, "Champ Player", "Reach turn 175"},
    {GPGSIds::achievement_extraordinary_player, "Extraordinary Player", "Reach turn 250"},
};

const Catalog* FindAchievement(const std::string& id) {
    for (const Catalog& c : kAchievements) {
        if (id == c.id) return &c;
    }
    return nullptr;
}

bool KnownLeaderboard(const std::string& id) {
    return id == GPGSIds::leaderboard_best_score;
}

void Tell(const LocalGameServices::Callback& done, bool ok) {
    if (done) done(ok);
}

/// One prepared statement, finalised on every path.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (db != nullptr && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void Bind(int i, const std::string& text) {
        sqlite3_bind_text(stmt_, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    int Step() { return stmt_ != nullptr ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    std::string Text(int col) const {
        const unsigned char* t = sqlite3_column_text(stmt_, col);
        return t != nullptr ? reinterpret_cast<const char*>(t) : "";
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Kept through the same store layer as the preferences: checked at open, salvaged when damaged.
const engine::store::Schema& ServicesSchema() {
    using engine::store::Kind;
    static const engine::store::Schema schema{
        "game services",
        "scores and achievements",
        {{"player",
          "CREATE TABLE IF NOT EXISTS player (id INTEGER PRIMARY KEY CHECK (id = 1), name TEXT NOT "
          "NULL,"
          " created_at TEXT NOT NULL)",
          {{"id", Kind::Int64}, {"name", Kind::Text}, {"created_at", Kind::Text}}},
         {"achievements",
          "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, unlocked_at TEXT NOT "
          "NULL)",
          {{"id", Kind::Text}, {"unlocked_at", Kind::Text}}},
         {"scores",
          "CREATE TABLE IF NOT EXISTS scores (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
          " leaderboard TEXT NOT NULL, score INTEGER NOT NULL, player TEXT NOT NULL,"
          " achieved_at TEXT NOT NULL)",
          {{"seq", Kind::Int64},
           {"leaderboard", Kind::Text},
           {"score", Kind::Int64},
           {"player", Kind::Text},
           {"achieved_at", Kind::Text}}}},
        {"CREATE INDEX IF NOT EXISTS scores_by_board ON scores (leaderboard, score DESC, seq)"}};
    return schema;
}

}  // namespace

LocalGameServices& LocalGameServices::Instance() {
    static LocalGameServices services;
    return services;
}

LocalGameServices::LocalGameServices() = default;

LocalGameServices::~LocalGameServices() {
    Shutdown();
}

void LocalGameServices::Shutdown() {
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
    openTried_ = false;
    initialized_ = false;
    activated_ = false;
    signedIn_ = false;
    signInAttempts_ = 0;
    writeFailureReported_ = false;
}

std::string LocalGameServices::Now() const {
    if (clock) return clock();
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return buf;
}

bool LocalGameServices::Open() {
    if (db_ != nullptr) return true;
    if (openTried_) return false;
    openTried_ = true;
    const std::string folder = engine::platform::DataFolder();
    // No data folder: this run keeps its scores in memory.
    const engine::store::Opened opened =
        folder.empty() ? engine::store::OpenInMemory(ServicesSchema())
                       : engine::store::Open(folder + kFileName, ServicesSchema());
    db_ = opened.db;
    return db_ != nullptr;
}

bool LocalGameServices::Saved(int rc) {
    const bool ok = rc == SQLITE_DONE;
    // One line per run of failures: a lost score or unlock is never silent.
    if (!ok && !writeFailureReported_) {
        std::fprintf(stderr,
                     "game services: could not save (%s); this change lasts until exit only\n",
                     sqlite3_errmsg(db_));
    }
    writeFailureReported_ = !ok;
    return ok;
}

void LocalGameServices::InitializeInstance(const PlayGamesClientConfiguration&) {
    initialized_ = true;
    Open();
}

void LocalGameServices::Activate() {
    activated_ = initialized_;
}

void LocalGameServices::Authenticate(const Callback& done) {
    ++signInAttempts_;
    if (!Open() || !signInAccepted) {
        Tell(done, false);
        return;
    }
    const bool first = [&] {
        Statement read(db_, "SELECT name FROM player WHERE id = 1");
        if (read.Step() == SQLITE_ROW) {
            playerName_ = read.Text(0);
            return false;
        }
        return true;
    }();
    if (first) {
        Statement add(db_,
                      "INSERT OR IGNORE INTO player (id, name, created_at) VALUES (1, ?1, ?2)");
        add.Bind(1, playerName_);
        add.Bind(2, Now());
        Saved(add.Step());
    }
    signedIn_ = true;
    if (presenter_ != nullptr) {
        presenter_->ShowBanner(first ? "Signed in as " + playerName_
                                     : "Welcome back, " + playerName_);
    }
    Tell(done, true);
}

void LocalGameServices::ReportProgress(const std::string& achievementId, double percent,
                                       const Callback& done) {
    const Catalog* a = FindAchievement(achievementId);
    if (a == nullptr || !Open()) {
        Tell(done, false);
        return;
    }
    if (percent < 100.0) {  // none of the game's achievements shows partial progress
        Tell(done, true);
        return;
    }
    // Unlocking an unlocked achievement changes nothing: its first date stays.
    Statement add(db_, "INSERT OR IGNORE INTO achievements (id, unlocked_at) VALUES (?1, ?2)");
    add.Bind(1, achievementId);
    add.Bind(2, Now());
    const bool ok = Saved(add.Step());
    if (ok && sqlite3_changes(db_) == 1 && presenter_ != nullptr) {
        presenter_->ShowBanner(std::string("Achievement unlocked: ") + a->name);
    }
    Tell(done, ok);
}

void LocalGameServices::IncrementAchievement(const std::string&, int, const Callback& done) {
    Tell(done, false);  // the game has no step achievements
}

void LocalGameServices::ReportScore(std::int64_t score, const std::string& leaderboardId,
                                    const Callback& done) {
    if (!KnownLeaderboard(leaderboardId) || !Open()) {
        Tell(done, false);
        return;
    }
    Statement add(
        db_,
        "INSERT INTO scores (leaderboard, score, player, achieved_at) VALUES (?1, ?2, ?3, ?4)");
    add.Bind(1, leaderboardId);
    add.Bind(2, score);
    add.Bind(3, playerName_);
    add.Bind(4, Now());
    Tell(done, Saved(add.Step()));
}

std::vector<AchievementInfo> LocalGameServices::Achievements() {
    std::vector<AchievementInfo> list;
    for (const Catalog& c : kAchievements)
        list.push_back(AchievementInfo{c.id, c.name, c.description, false, {}});
    if (!Open()) return list;
    Statement read(db_, "SELECT unlocked_at FROM achievements WHERE id = ?1");
    for (AchievementInfo& a : list) {
        sqlite3_reset(read.get());
        read.Bind(1, a.id);
        if (read.Step() == SQLITE_ROW) {
            a.unlocked = true;
            a.unlockedAt = read.Text(0);
        }
    }
    return list;
}

std::vector<ScoreEntry> LocalGameServices::TopScores(const std::string& leaderboardId, int limit) {
    std::vector<ScoreEntry> top;
    if (!Open()) return top;
    Statement read(db_,
                   "SELECT score, player, achieved_at FROM scores WHERE leaderboard = ?1"
                   " ORDER BY score DESC, seq ASC LIMIT ?2");
    read.Bind(1, leaderboardId);
    read.Bind(2, static_cast<std::int64_t>(limit));
    while (read.Step() == SQLITE_ROW) {
        top.push_back(ScoreEntry{sqlite3_column_int64(read.get(), 0), read.Text(1), read.Text(2)});
    }
    return top;
}

void LocalGameServices::ShowAchievementsUI() {
    if (presenter_ != nullptr) presenter_->ShowAchievements(Achievements());
}

void LocalGameServices::ShowLeaderboardUI() {
    if (presenter_ != nullptr)
        presenter_->ShowLeaderboard("Best Score", TopScores(GPGSIds::leaderboard_best_score));
}

}  // namespace services
