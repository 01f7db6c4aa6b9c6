/*
 * Passes the game's achievement, score and screen calls on to the one LocalGameServices, whose
 * results go to a callback that drops them. Awake sets the services up before it signs in.
 */
#include "services/google_play_script.h"

#include "services/local_game_services.h"

namespace {
services::LocalGameServices& Services() {
    return services::LocalGameServices::Instance();
}
void Ignore(bool) {}
}  // namespace

void googlePlayScript::Awake() {
    instance = this;
    services::PlayGamesClientConfiguration config =
        services::PlayGamesClientConfiguration::DefaultConfiguration();
    // Activate only copies the initialised flag, so it has to come second.
    Services().InitializeInstance(config);
    Services().Activate();
    // The services outlive this object, so a later Awake in the same run skips a second sign-in
    // and its banner.
    if (!Services().IsAuthenticated()) SignIn();
}

void googlePlayScript::OnDestroy() {
    // A newer object may already have taken the pointer.
    if (instance == this) instance = nullptr;
}

void googlePlayScript::SignIn() {
    Services().Authenticate(Ignore);
}

void googlePlayScript::UnlockAchievement(const std::string& id) {
    Services().ReportProgress(id, 100.0, Ignore);
}

void googlePlayScript::UnlockIncrementAchievement(const std::string& id, std::int32_t numOfSteps) {
    Services().IncrementAchievement(id, numOfSteps, Ignore);
}

void googlePlayScript::AddScoreToLeaderboard(const std::string& id, std::int64_t score) {
    Services().ReportScore(score, id, Ignore);
}

void googlePlayScript::ShowAcheievemnt() {
    Services().ShowAchievementsUI();
}

void googlePlayScript::ShowLeaderboard() {
    Services().ShowLeaderboardUI();
}
