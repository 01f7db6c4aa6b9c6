#pragma once
// The thin wrapper between the game and its game services: sets them up and signs the player
// in when its object is created; the class-level operations forward the game's reports and
// screen requests. Results are ignored: the game never waits for the services.
#include <cstdint>
#include <string>

#include "engine/behaviour.h"

class googlePlayScript : public engine::Behaviour {
  public:
    static inline googlePlayScript* instance = nullptr;

    /// Reports 100 percent: unlocks the achievement.
    static void UnlockAchievement(const std::string& id);
    static void UnlockIncrementAchievement(const std::string& id, std::int32_t numOfSteps);
    static void AddScoreToLeaderboard(const std::string& id, std::int64_t score);
    static void ShowAcheievemnt();
    static void ShowLeaderboard();

  protected:
    void Awake() override;  // set-up and sign-in
    void OnDestroy() override;

  private:
    void SignIn();
};
