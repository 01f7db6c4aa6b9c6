#include "audio/sound_button.h"

#include "audio/audio_manager.h"

namespace Ferrowind::Glimra {

void SoundButton::Start() {
    if (btn != nullptr) {
        click_ = btn->onClick.Add([] {
            if (AudioManager::instance != nullptr) AudioManager::instance->ToggleSound();
        });
    }
}

void SoundButton::OnEnable() {
    AudioManager::OnSoundStatusChangedEvent.Add(this, &SoundButton::SoundStatusChanged);
    InitStatus();
}

void SoundButton::OnDisable() {
    AudioManager::OnSoundStatusChangedEvent.Remove(this, &SoundButton::SoundStatusChanged);
}

void SoundButton::InitStatus() {
    SoundStatusChanged(AudioManager::SoundOn());
}

void SoundButton::SoundStatusChanged(bool isSoundEnabled) {
    Show(isSoundEnabled);
}

void SoundButton::Show(bool on) {
    if (onSoundSprite != nullptr) onSoundSprite->SetActive(on);
    if (offSoundSprite != nullptr) offSoundSprite->SetActive(!on);
    if (btnImage != nullptr) btnImage->color = on ? onColor : offColor;
    shown_ = on ? onSoundSprite : offSoundSprite;
}

}  // namespace Ferrowind::Glimra
