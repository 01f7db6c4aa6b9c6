#pragma once
// The settings page's switch for the automatic speed-up of long volleys.
#include "audio/audio_switch_button.h"

namespace Ferrowind::Glimra {

class AutoSpeedSwitch : public AudioSwitchButton {
  protected:
    bool SettingOn() const override;
    void Toggle() override;
    engine::Event<bool>& StatusEvent() const override;
};

}  // namespace Ferrowind::Glimra
