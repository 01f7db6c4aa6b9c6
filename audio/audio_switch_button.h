#pragma once
// A switch of the settings page (sound, music, speed-up): a tap flips the setting, and the
// button shows the setting's state with one of two pictures and its face colour. It follows
// the setting's change event while enabled.
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/ui/ui_system.h"

namespace Ferrowind::Glimra {

class AudioSwitchButton : public engine::Behaviour {
  public:
    // --- scene values ---
    engine::UIButton* btn = nullptr;
    /// The button's face; its colour follows the switch.
    engine::UIImage* btnImage = nullptr;
    /// The two pictures (icon groups under the button); one is shown at a time.
    engine::GameObject* onSprite = nullptr;
    engine::GameObject* offSprite = nullptr;
    engine::Color onColor{0.33f, 0.78f, 0.62f, 1.0f};
    engine::Color offColor{0.36f, 0.38f, 0.50f, 1.0f};

    /// Shows the setting as it is now.
    void InitStatus() { StatusChanged(SettingOn()); }
    /// The picture shown now (null before the first status).
    engine::GameObject* shownSprite() const { return shown_; }

  protected:
    virtual bool SettingOn() const = 0;
    virtual void Toggle() = 0;
    virtual engine::Event<bool>& StatusEvent() const = 0;
    /// The setting changed (or is shown first): by default only the button's look follows.
    virtual void StatusChanged(bool on) { Show(on); }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Show(bool on);

  private:
    engine::GameObject* shown_ = nullptr;
};

}  // namespace Ferrowind::Glimra
