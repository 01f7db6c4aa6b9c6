/*
 * Runs two separate clocks for one offer: a routine lowers the number in game time, while Update
 * drains the bar from the wall clock. Enabling resets both, and disabling stops both.
 */
#include "screens/continue.h"

#include <chrono>
#include <ctime>
#include <string>

#include "engine/math.h"

double Continue::GetCurrentTime() {
    if (wallClock) return wallClock();
    // The local wall clock read as if it were UTC: the offer's bar only needs differences,
    // and this is what the device shows the player.
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double utc = duration<double>(now.time_since_epoch()).count();
    // tm_gmtoff is the offset east of UTC in seconds, so a zone two hours ahead adds 7200.
    return utc + static_cast<double>(local.tm_gmtoff);
}

void Continue::OnEnable() {
    timeValue = kDuration;
    ShowNumber();
    if (progressBar != nullptr) progressBar->fillAmount = 1.0f;
    startTime = GetCurrentTime();
    countdown_ = StartRoutine(UpdateTime());
    timeRunning = true;
}

void Continue::OnDisable() {
    timeRunning = false;
    StopRoutine(countdown_);
    countdown_ = {};
}

void Continue::OnContinue() {
    // timeRunning stays true, which is why the bar goes on.
    StopRoutine(countdown_);
    countdown_ = {};
}

void Continue::Update() {
    if (!timeRunning || progressBar == nullptr) return;
    const auto elapsed = static_cast<float>(GetCurrentTime() - startTime);
    progressBar->fillAmount =
        1.0f - engine::Clamp(elapsed / static_cast<float>(kDuration), 0.0f, 1.0f);
}

engine::Routine Continue::UpdateTime() {
    // Ten waits bring 10 down to 0 and raise TimeUp; zero still passes the test, so one more wait
    // follows.
    while (timeValue >= 0) {
        co_await engine::WaitSeconds{1.0f};
        --timeValue;
        ShowNumber();
        if (timeValue <= 0) TimeUp.Raise();
    }
}

void Continue::ShowNumber() {
    if (timer != nullptr) timer->text = std::to_string(timeValue);
}
