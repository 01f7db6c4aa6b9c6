/*
 * Keeps the player, achievement unlocks and scores in memory and mirrors each change to a store
 * file. Load fills the memory once per run; the calls that read or report kept data run it first,
 * so they work even before InitializeInstance. A report changes memory, then commits one row
 * through Save, then tells its callback whether the commit worked. With no store, Save reports
 * success and the data lasts for the run. Screens and banners go to the presenter, if one is set.
 */
#include "services/local_game_services.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "engine/platform/platform.h"
#include "engine/prefs/file_format.h"
#include "engine/prefs/open_store.h"
#include "services/gpgs_ids.h"
#include "services/services_schema.h"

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

// The result points into the static table, so it stays valid for the whole process; null means an
// unknown id.
const Catalog* FindAchievement(const std::string& id) {
    for (const Catalog& c : kAchievements) {
        if (id == c.id) return &c;
    }
    return nullptr;
}

bool KnownLeaderboard(const std::string& id) {
    return id == GPGSIds::leaderboard_best_score;
}

// Calling an empty std::function throws, so a caller without a callback is let through here.
void Tell(const LocalGameServices::Callback& done, bool ok) {
    if (done) done(ok);
}

// The player table's CHECK (id = 1) accepts no other value.
constexpr std::int64_t kPlayerId = 1;  // one local player per device

// The table argument is the table's place in ServicesSchema, and the row's values must follow that
// table's column order.
engine::store::Change Put(std::size_t table, engine::store::Row row) {
    return engine::store::Change{table, std::move(row), false};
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

// Clearing loaded_ lets the next Load open the file again. The presenter, clock, file format and
// sign-in switch are set from outside and stay as they are.
void LocalGameServices::Shutdown() {
    loaded_ = false;
    store_.reset();
    keptPlayer_.reset();
    unlockedAt_.clear();
    scores_.clear();
    lastSeq_ = 0;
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
    // A date such as "2024-01-05 09:30" takes 16 characters and the terminator, so it fits easily.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return buf;
}

void LocalGameServices::Load() {
    if (loaded_) return;
    // Set before the attempt, so a run without a data folder does not try again on every call;
    // only Shutdown allows another try.
    loaded_ = true;
    const std::string folder = engine::platform::DataFolder();
    if (folder.empty()) return;  // no data folder: this run keeps its scores in memory
    const std::string path = folder + kFileName;
    engine::store::Opened opened =
        fileFormat != nullptr ? engine::store::OpenWith(*fileFormat, path, ServicesSchema())
                              : engine::store::OpenStore(path, ServicesSchema());
    store_ = std::move(opened.store);
    // Every row fits its columns: the layer leaves out any other.
    for (const engine::store::Row& row : opened.rows[kPlayerTable]) {
        if (row[0].integer == kPlayerId) keptPlayer_ = row[1].bytes;
    }
    for (const engine::store::Row& row : opened.rows[kAchievementTable])
        unlockedAt_.emplace(row[0].bytes, row[1].bytes);
    for (const engine::store::Row& row : opened.rows[kScoreTable]) {
        scores_.push_back(
            KeptScore{row[0].integer, row[1].bytes, row[2].integer, row[3].bytes, row[4].bytes});
        // Takes the maximum, so the rows may come in any order: seqs 2, 5, 3 leave 5, and the next
        // score gets 6.
        lastSeq_ = std::max(lastSeq_, row[0].integer);
    }
}

bool LocalGameServices::Save(const engine::store::Change& change) {
    // Having nothing to write counts as success, so callbacks still hear true.
    if (store_ == nullptr) return true;  // in memory only: the layer has said so at open
    const bool ok = store_->Commit({change});
    // One line per run of failures: a lost score or unlock is never silent.
    if (!ok && !writeFailureReported_) {
        std::fprintf(stderr,
                     "game services: could not save (%s); this change lasts until exit only\n",
                     store_->LastError().c_str());
    }
    // A success re-arms the message: fail, fail, success, fail prints two lines.
    writeFailureReported_ = !ok;
    return ok;
}

void LocalGameServices::InitializeInstance(const PlayGamesClientConfiguration&) {
    initialized_ = true;
    Load();
}

void LocalGameServices::Activate() {
    // Stays false until InitializeInstance has run.
    activated_ = initialized_;
}

void LocalGameServices::Authenticate(const Callback& done) {
    ++signInAttempts_;
    // Must come before the look at keptPlayer_, or a returning player would be taken for a new one
    // and written again.
    Load();
    if (!signInAccepted) {
        Tell(done, false);
        return;
    }
    const bool first = !keptPlayer_.has_value();
    if (first) {
        keptPlayer_ = playerName_;
        Save(Put(kPlayerTable,
                 {engine::store::IntegerValue(kPlayerId), engine::store::TextValue(playerName_),
                  engine::store::TextValue(Now())}));
    } else {
        // The kept name replaces the current one, so scores reported from now on carry it.
        playerName_ = *keptPlayer_;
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
    // Unknown ids are turned away before the file is opened or anything is stored.
    if (a == nullptr) {
        Tell(done, false);
        return;
    }
    Load();
    // None of the game's achievements shows partial progress; unlocking an unlocked one
    // changes nothing: its first date stays.
    if (percent < 100.0 || unlockedAt_.count(achievementId) != 0) {
        Tell(done, true);
        return;
    }
    const std::string date = Now();
    // Memory first: if the commit fails, the achievement still counts as unlocked for this run,
    // while the callback hears false.
    unlockedAt_.emplace(achievementId, date);
    const bool ok = Save(Put(kAchievementTable, {engine::store::TextValue(achievementId),
                                                 engine::store::TextValue(date)}));
    if (presenter_ != nullptr)
        presenter_->ShowBanner(std::string("Achievement unlocked: ") + a->name);
    Tell(done, ok);
}

void LocalGameServices::IncrementAchievement(const std::string&, int, const Callback& done) {
    Tell(done, false);  // the game has no step achievements
}

void LocalGameServices::ReportScore(std::int64_t score, const std::string& leaderboardId,
                                    const Callback& done) {
    if (!KnownLeaderboard(leaderboardId)) {
        Tell(done, false);
        return;
    }
    // Needed before the seq is taken: lastSeq_ is 0 until the file is read, and counting from
    // there would reuse the primary keys of kept rows.
    Load();
    // One more than the highest seq kept, as the table's AUTOINCREMENT would give: nothing
    // ever deletes a score, so no seq is handed out twice.
    const KeptScore kept{++lastSeq_, leaderboardId, score, playerName_, Now()};
    scores_.push_back(kept);
    Tell(done, Save(Put(kScoreTable, {engine::store::IntegerValue(kept.seq),
                                      engine::store::TextValue(kept.leaderboard),
                                      engine::store::IntegerValue(kept.score),
                                      engine::store::TextValue(kept.player),
                                      engine::store::TextValue(kept.date)})));
}

// Goes through the catalogue rather than the unlocks, so locked achievements are listed too, in
// the catalogue's order, with an empty date.
std::vector<AchievementInfo> LocalGameServices::Achievements() {
    Load();
    std::vector<AchievementInfo> list;
    for (const Catalog& c : kAchievements) {
        auto it = unlockedAt_.find(c.id);
        const bool unlocked = it != unlockedAt_.end();
        list.push_back(
            AchievementInfo{c.id, c.name, c.description, unlocked, unlocked ? it->second : ""});
    }
    return list;
}

std::vector<ScoreEntry> LocalGameServices::TopScores(const std::string& leaderboardId, int limit) {
    Load();
    // Pointers avoid copying every score; they hold because scores_ does not change while this
    // runs.
    std::vector<const KeptScore*> board;
    for (const KeptScore& s : scores_) {
        if (s.leaderboard == leaderboardId) board.push_back(&s);
    }
    // Highest first; equal scores in the order they were reported.
    std::sort(board.begin(), board.end(), [](const KeptScore* a, const KeptScore* b) {
        // std::sort does not keep the order of equals, so seq decides: scores 50, 80, 50 with seqs
        // 1, 2, 3 come out as seqs 2, 1, 3.
        return a->score != b->score ? a->score > b->score : a->seq < b->seq;
    });
    std::vector<ScoreEntry> top;
    for (const KeptScore* s : board) {
        // A negative limit returns the whole board, and 0 returns nothing.
        if (limit >= 0 && static_cast<int>(top.size()) >= limit) break;
        top.push_back(ScoreEntry{s->score, s->player, s->date});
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
