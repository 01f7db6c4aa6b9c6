/*
 * Ties a button to a setting supplied by the subclass: taps call Toggle, and the look changes
 * through the status event.
 */
#include "audio/audio_switch_button.h"

namespace Ferrowind::Glimra {

void AudioSwitchButton::Start() {
    if (btn != nullptr) btn->onClick.Add([this] { Toggle(); });
}

void AudioSwitchButton::OnEnable() {
    StatusEvent().Add(this, &AudioSwitchButton::StatusChanged);
    // Changes made while disabled were not heard, so the current state is read again.
    InitStatus();
}

void AudioSwitchButton::OnDisable() {
    StatusEvent().Remove(this, &AudioSwitchButton::StatusChanged);
}

void AudioSwitchButton::Show(bool on) {
    if (onSprite != nullptr) onSprite->SetActive(on);
    if (offSprite != nullptr) offSprite->SetActive(!on);
    if (btnImage != nullptr) btnImage->color = on ? onColor : offColor;
    shown_ = on ? onSprite : offSprite;
}

}  // namespace Ferrowind::Glimra
