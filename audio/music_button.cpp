#include "audio/music_button.h"

#include "audio/audio_manager.h"
#include "audio/sound_manager.h"

namespace Ferrowind::Glimra {

void MusicButton::Start() {
    if (btn != nullptr) {
        click_ = btn->onClick.Add([] {
            if (AudioManager::instance != nullptr) AudioManager::instance->ToggleMusic();
        });
    }
}

void MusicButton::OnEnable() {
    AudioManager::OnMusicStatusChangedEvent.Add(this, &MusicButton::MusicStatusChanged);
    InitStatus();
}

void MusicButton::OnDisable() {
    AudioManager::OnMusicStatusChangedEvent.Remove(this, &MusicButton::MusicStatusChanged);
}

void MusicButton::InitStatus() {
    MusicStatusChanged(AudioManager::MusicOn());
}

void MusicButton::MusicStatusChanged(bool isMusicEnabled) {
    Show(isMusicEnabled);
    if (SoundManager::instance == nullptr) return;
    if (isMusicEnabled) {
        SoundManager::instance->PlayBgMusic("Game");
    } else {
        SoundManager::instance->StopBgMusic();
    }
}

void MusicButton::Show(bool on) {
    if (onMusicSprite != nullptr) onMusicSprite->SetActive(on);
    if (offMusicSprite != nullptr) offMusicSprite->SetActive(!on);
    if (btnImage != nullptr) btnImage->color = on ? onColor : offColor;
    shown_ = on ? onMusicSprite : offMusicSprite;
}

}  // namespace Ferrowind::Glimra
