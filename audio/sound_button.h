#pragma once
// The settings page's sound switch: flips the sound setting and shows its state.
#include "audio/audio_switch_button.h"

namespace Ferrowind::Glimra {

class SoundButton : public AudioSwitchButton {
  protected:
    bool SettingOn() const override;
    void Toggle() override;
    engine::Event<bool>& StatusEvent() const override;
};

}  // namespace Ferrowind::Glimra
