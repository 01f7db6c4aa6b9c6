#include "services/local_game_services.h"

// Stand-in bodies; the SQLite store follows.
namespace services {
LocalGameServices& LocalGameServices::Instance() {
    static LocalGameServices s;
    return s;
}
LocalGameServices::LocalGameServices() = default;
LocalGameServices::~LocalGameServices() = default;
void LocalGameServices::InitializeInstance(const PlayGamesClientConfiguration&) { initialized_ = true; }
void LocalGameServices::Activate() { activated_ = true; }
void LocalGameServices::Authenticate(const Callback& done) {
    ++signInAttempts_;
    signedIn_ = true;
    if (done) done(true);
}
void LocalGameServices::ReportProgress(const std::string&, double, const Callback& done) {
    if (done) done(false);
}
void LocalGameServices::IncrementAchievement(const std::string&, int, const Callback& done) {
    if (done) done(false);
}
void LocalGameServices::ReportScore(std::int64_t, const std::string&, const Callback& done) {
    if (done) done(false);
}
void LocalGameServices::ShowAchievementsUI() {}
void LocalGameServices::ShowLeaderboardUI() {}
std::vector<AchievementInfo> LocalGameServices::Achievements() { return {}; }
std::vector<ScoreEntry> LocalGameServices::TopScores(const std::string&, int) { return {}; }
void LocalGameServices::Shutdown() {}
bool LocalGameServices::Open() { return false; }
std::string LocalGameServices::Now() const { return {}; }
}  // namespace services
