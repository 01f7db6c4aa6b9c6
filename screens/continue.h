#pragma once
// The continue offer's time limit: a number that counts down from 10 once per second of
// game time, and a bar that empties over 10 seconds of wall-clock time. Shown again, it
// starts over.
#include <cstdint>
#include <functional>

#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/ui/ui_system.h"

class Continue : public engine::Behaviour {
  public:
    static constexpr std::int32_t kDuration = 10;

    // --- set by the scene ---
    engine::UIImage* progressBar = nullptr;
    engine::UIText* timer = nullptr;

    // --- set by code ---
    std::int32_t timeValue = 0;
    bool timeRunning = false;
    double startTime = 0.0;

    /// Raised when the count reaches zero (and once more at -1 if the offer is still up).
    engine::Event<> TimeUp;

    /// Stops the number where it is; the bar keeps emptying until the offer is hidden.
    void OnContinue();

    /// Local wall-clock date and time, counted from 1970-01-01 as if it were UTC, in seconds.
    static double GetCurrentTime();
    /// Replaces the wall clock (tests); an empty function restores the device clock.
    static inline std::function<double()> wallClock;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    engine::Routine UpdateTime();
    void ShowNumber();
    engine::RoutineHandle countdown_;
};
