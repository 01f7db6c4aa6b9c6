/*
 * Binds the shared switch button to the music setting and also drives playback, through
 * SoundManager, whenever the status is shown.
 */
#include "audio/music_button.h"

#include "audio/audio_manager.h"
#include "audio/sound_manager.h"

namespace Ferrowind::Glimra {

bool MusicButton::SettingOn() const {
    return AudioManager::MusicOn();
}

void MusicButton::Toggle() {
    if (AudioManager::instance != nullptr) AudioManager::instance->ToggleMusic();
}

engine::Event<bool>& MusicButton::StatusEvent() const {
    return AudioManager::OnMusicStatusChangedEvent;
}

// InitStatus calls this too, so enabling the button with music on also requests playback.
void MusicButton::StatusChanged(bool on) {
    Show(on);
    if (SoundManager::instance == nullptr) return;
    if (on) {
        SoundManager::instance->PlayBgMusic("Game");
    } else {
        SoundManager::instance->StopBgMusic();
    }
}

}  // namespace Ferrowind::Glimra
