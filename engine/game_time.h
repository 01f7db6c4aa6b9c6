#pragma once
// Game time: the frame delta scaled by the time scale, and the fixed physics step.
// 1/120 s: a ball at 15 units/s moves 0.125 units a step, a sixth of a cell, which keeps
// contact handling smooth; at 0 time scale nothing that reads game time advances.

namespace engine {

struct GameTime {
    static constexpr float kFixedDeltaTime = 1.0f / 120.0f;
    // A long stall (debugger, window drag) must not become a burst of physics steps.
    static constexpr float kMaxDeltaTime = 0.1f;

    float timeScale = 1.0f;
    float deltaTime = 0.0f;          // this frame, scaled
    float unscaledDeltaTime = 0.0f;  // this frame, wall clock of the frame loop
    float fixedDeltaTime = kFixedDeltaTime;
    double time = 0.0;  // scaled game time since the world began
    double unscaledTime = 0.0;
    long long frameCount = 0;
};

}  // namespace engine
