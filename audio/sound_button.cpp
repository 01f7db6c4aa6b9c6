/*
 * Binds the shared switch button to the sound setting; the inherited StatusChanged updates only
 * the look.
 */
#include "audio/sound_button.h"

#include "audio/audio_manager.h"

namespace Ferrowind::Glimra {

bool SoundButton::SettingOn() const {
    return AudioManager::SoundOn();
}

void SoundButton::Toggle() {
    if (AudioManager::instance != nullptr) AudioManager::instance->ToggleSound();
}

engine::Event<bool>& SoundButton::StatusEvent() const {
    return AudioManager::OnSoundStatusChangedEvent;
}

}  // namespace Ferrowind::Glimra
