#pragma once
// The settings page's music switch: flips the music setting, shows its state and starts or
// stops the "Game" music to match.
#include "audio/audio_switch_button.h"

namespace Ferrowind::Glimra {

class MusicButton : public AudioSwitchButton {
  protected:
    bool SettingOn() const override;
    void Toggle() override;
    engine::Event<bool>& StatusEvent() const override;
    void StatusChanged(bool on) override;
};

}  // namespace Ferrowind::Glimra
