/*
 * Polls the player's volley state each frame and acts on its edges: a start resets the clock and
 * the manual override, an end returns to 1x. In between, the timed steps and SpeedUp both go
 * through SetSpeed, the one place here that writes the time scale. ShowControls runs last in
 * Update, so the buttons and label match that frame's state.
 */
#include "launcher/volley_controls.h"

#include <cstdio>

#include "engine/prefs/preference_store.h"
#include "engine/world.h"
#include "launcher/player.h"

namespace Ferrowind::Glimra {

bool VolleyControls::AutoSpeedOn() {
    return engine::Prefs().GetInt(kAutoSpeedKey, 1) != 0;
}

void VolleyControls::SetAutoSpeedOn(bool on) {
    engine::Prefs().SetInt(kAutoSpeedKey, on ? 1 : 0);
    AutoSpeedChanged.Raise(on);
}

void VolleyControls::Start() {
    ShowControls();
}

void VolleyControls::Update() {
    const bool inVolley = player != nullptr && player->inVolley();
    if (inVolley && !inVolley_) {
        volleySeconds_ = 0.0f;
        slowedByHand_ = false;
        autoSpeed_ = AutoSpeedOn();
    }
    if (!inVolley && inVolley_) SetSpeed(1.0f);
    inVolley_ = inVolley;
    if (inVolley_) {
        volleySeconds_ += world().time().deltaTime;
        if (autoSpeed_ && !slowedByHand_) {
            float due = 1.0f;
            // The last step reached wins, so the table must stay in ascending time: at 3.6 s both
            // 2x and 4x qualify and due ends at 4.
            for (const Step& s : kAutoSteps) {
                if (volleySeconds_ >= s.afterSeconds) due = s.speed;
            }
            // Only ever raises: 8x chosen by hand at 1 s is not pulled back to 1x.
            if (due > speed_) SetSpeed(due);
        }
    }
    ShowControls();
}

void VolleyControls::OnDisable() {
    // The match is gone (torn down, or over): the next one starts at 1x.
    if (inVolley_) SetSpeed(1.0f);
    inVolley_ = false;
}

void VolleyControls::SpeedUp() {
    if (!inVolley_) return;
    const bool wrap = speed_ >= kMaxSpeed;
    // Without this flag the next Update could raise the speed again.
    if (wrap) slowedByHand_ = true;  // the player wants to watch this one
    SetSpeed(wrap ? 1.0f : speed_ * 2.0f);
}

void VolleyControls::SetSpeed(float speed) {
    if (speed == speed_) return;
    speed_ = speed;
    engine::GameTime& time = world().time();
    // A pause or a video card holds the game at 0; leaving it restores this speed.
    if (time.timeScale != 0.0f) time.timeScale = speed;
}

void VolleyControls::ShowControls() {
    const bool recallable = inVolley_ && player != nullptr && player->allLaunched();
    auto show = [](engine::GameObject* o, bool shown) {
        if (o != nullptr && o->activeSelf() != shown) o->SetActive(shown);
    };
    if (fastForwardButton) show(&fastForwardButton->gameObject(), inVolley_);
    if (recallButton) show(&recallButton->gameObject(), recallable);
    show(hint, !inVolley_);
    // shownSpeed_ starts at 0, so the first call writes "1x"; later the text is rebuilt only on a
    // change.
    if (fastForwardLabel != nullptr && shownSpeed_ != speed_) {
        shownSpeed_ = speed_;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%dx", static_cast<int>(speed_));
        fastForwardLabel->text.assign(buf);
    }
}

}  // namespace Ferrowind::Glimra
