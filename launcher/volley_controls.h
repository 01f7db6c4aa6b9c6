#pragma once
// The volley's controls in the HUD: its speed and the recall.
//
// A volley speeds up on its own as it goes on (unless the player turned that off in the
// settings), and the fast-forward control speeds it up at once. The speed is the world's time
// scale: the physics keeps its fixed step and only runs more of them a frame, so a volley
// ends the same at any speed. A time scale of 0 (the pause, a video card) is never
// overridden, and the turn's end brings back 1x. The recall control shows once every ball
// has left the launcher.
#include <string_view>

#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui/ui_system.h"

namespace Ferrowind::Glimra {

class Player;

class VolleyControls : public engine::Behaviour {
  public:
    // --- scene values ---
    Player* player = nullptr;
    engine::UIButton* fastForwardButton = nullptr;
    engine::UIText* fastForwardLabel = nullptr;
    engine::UIButton* recallButton = nullptr;
    /// The aiming hint; it makes room for the controls during a volley.
    engine::GameObject* hint = nullptr;

    /// The automatic speed-up: this speed after this much game time of the volley.
    struct Step {
        float afterSeconds;
        float speed;
    };
    static constexpr Step kAutoSteps[] = {{2.0f, 2.0f}, {3.5f, 4.0f}, {5.0f, 8.0f}};
    static constexpr float kMaxSpeed = 8.0f;

    /// The setting, kept with the other preferences: 0 = off, 1 or nothing = on.
    static constexpr std::string_view kAutoSpeedKey = "AutoFastForward";
    static bool AutoSpeedOn();
    static void SetAutoSpeedOn(bool on);
    /// Raised when the setting changes (the settings page's switch shows it).
    static inline engine::Event<bool> AutoSpeedChanged;

    /// The volley's speed: 1 outside volleys.
    float speed() const { return speed_; }
    /// The fast-forward control: twice as fast, up to the most (the automatic steps may
    /// still raise it); past the most back to 1x, and that volley then stays at 1x.
    void SpeedUp();

  protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    void SetSpeed(float speed);
    void ShowControls();

    bool inVolley_ = false;
    bool autoSpeed_ = true;  // read at each volley's start
    bool slowedByHand_ = false;
    float volleySeconds_ = 0.0f;
    float speed_ = 1.0f;
    float shownSpeed_ = 0.0f;
};

}  // namespace Ferrowind::Glimra
