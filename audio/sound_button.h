#pragma once
// The settings page's sound switch: flips the sound setting and shows its state.
#include "engine/behaviour.h"
#include "engine/ui/ui_system.h"

namespace Ferrowind::Glimra {

class SoundButton : public engine::Behaviour {
  public:
    // --- scene values ---
    engine::UIButton* btn = nullptr;
    /// The button's face; its colour follows the switch.
    engine::UIImage* btnImage = nullptr;
    /// The two pictures (icon groups under the button); one is shown at a time.
    engine::GameObject* onSoundSprite = nullptr;
    engine::GameObject* offSoundSprite = nullptr;
    engine::Color onColor{0.33f, 0.78f, 0.62f, 1.0f};
    engine::Color offColor{0.36f, 0.38f, 0.50f, 1.0f};

    void InitStatus();
    void SoundStatusChanged(bool isSoundEnabled);
    /// The picture shown now (null before the first status).
    engine::GameObject* shownSprite() const { return shown_; }


  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Show(bool on);
    engine::GameObject* shown_ = nullptr;
    engine::ListenerId click_ = 0;
};

}  // namespace Ferrowind::Glimra
