#pragma once
// The game services as a local stand-in: a local player signs in, achievements unlock once
// and stay unlocked, and every reported score goes to a local leaderboard. Everything is kept
// in a store file in the data folder (next to the preferences), so it survives restarts; the
// rows live in memory and every change is committed as it happens.
// The services' own screens are drawn by a presenter in the scene (services/services_screen.h).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::store {
class FileFormat;
class RowStore;
struct Change;
}  // namespace engine::store

namespace services {

/// The client options; the game sets none.
struct PlayGamesClientConfiguration {
    static PlayGamesClientConfiguration DefaultConfiguration() { return {}; }
};

struct AchievementInfo {
    std::string id;
    std::string name;
    std::string description;
    bool unlocked = false;
    std::string unlockedAt;  // local "yyyy-MM-dd HH:mm", empty while locked
};

struct ScoreEntry {
    std::int64_t score = 0;
    std::string playerName;
    std::string date;  // local "yyyy-MM-dd HH:mm"
};

/// Draws the services' screens and short banners over the game.
class IGameServicesPresenter {
  public:
    virtual ~IGameServicesPresenter() = default;
    virtual void ShowAchievements(const std::vector<AchievementInfo>& list) = 0;
    virtual void ShowLeaderboard(const std::string& title, const std::vector<ScoreEntry>& top) = 0;
    virtual void ShowBanner(const std::string& text) = 0;
};

class LocalGameServices {
  public:
    using Callback = std::function<void(bool)>;
    static constexpr const char* kFileName = "game_services.db";
    static constexpr int kLeaderboardRows = 10;

    static LocalGameServices& Instance();

    // --- what the game asks of the platform ---
    void InitializeInstance(const PlayGamesClientConfiguration& config);
    void Activate();
    bool IsAuthenticated() const { return signedIn_; }
    /// Signs the local player in (the flag tells the callback whether it worked).
    void Authenticate(const Callback& done);
    /// 100 percent or more unlocks; an unlocked achievement keeps its first date.
    void ReportProgress(const std::string& achievementId, double percent, const Callback& done);
    void IncrementAchievement(const std::string& achievementId, int steps, const Callback& done);
    void ReportScore(std::int64_t score, const std::string& leaderboardId, const Callback& done);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();

    // --- reading back (screens, tests) ---
    std::vector<AchievementInfo> Achievements();
    /// Highest first; equal scores in the order they were reported.
    std::vector<ScoreEntry> TopScores(const std::string& leaderboardId,
                                      int limit = kLeaderboardRows);
    bool IsActivated() const { return activated_; }
    int signInAttempts() const { return signInAttempts_; }
    std::string playerName() const { return playerName_; }

    void SetPresenter(IGameServicesPresenter* presenter) { presenter_ = presenter; }
    void ClearPresenter(IGameServicesPresenter* presenter) {
        if (presenter_ == presenter) presenter_ = nullptr;
    }
    /// Whether the local sign-in flow is accepted (a player who declines it stays signed out).
    bool signInAccepted = true;
    /// The clock used for dates ("yyyy-MM-dd HH:mm"); tests fix it.
    std::function<std::string()> clock;
    /// The kind of file kept, whatever this build keeps (tests run the services on each kind);
    /// null: the build's own. Takes effect at the next open of the file.
    const engine::store::FileFormat* fileFormat = nullptr;

    /// Closes the file and forgets everything held in memory, as a process exit would; the
    /// next call opens the file in the current data folder again.
    void Shutdown();

    ~LocalGameServices();

  private:
    struct KeptScore {
        std::int64_t seq = 0;  // the order scores were reported in
        std::string leaderboard;
        std::int64_t score = 0;
        std::string player;
        std::string date;
    };

    LocalGameServices();
    /// Reads the file once per run (nothing without a data folder).
    void Load();
    /// Commits one change; a failure is reported on stderr and the change kept for the run.
    bool Save(const engine::store::Change& change);
    std::string Now() const;
    bool initialized_ = false;
    bool activated_ = false;
    bool signedIn_ = false;
    int signInAttempts_ = 0;
    std::string playerName_ = "Player";
    bool loaded_ = false;
    std::unique_ptr<engine::store::RowStore> store_;  // null: kept in memory for this run only
    std::optional<std::string> keptPlayer_;           // the name of a player signed in before
    std::map<std::string, std::string> unlockedAt_;   // achievement id -> its first date
    std::vector<KeptScore> scores_;                   // every board's, in the order reported
    std::int64_t lastSeq_ = 0;
    bool writeFailureReported_ = false;
    IGameServicesPresenter* presenter_ = nullptr;
};

}  // namespace services
