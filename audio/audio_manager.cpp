/*
 * Loads both switches from preferences on enable, and on each toggle updates the field, stores the
 * inverse value and raises the matching event.
 */
#include "audio/audio_manager.h"

#include "engine/prefs/preference_store.h"
#include "vocabulary/saved_keys.h"

namespace Ferrowind::Glimra {

namespace {
// The keys hold the opposite of their names: 0 (or nothing) means on.
bool ReadSwitch(std::string_view key) {
    return engine::Prefs().GetInt(key, 0) == 0;
}
}  // namespace

void AudioManager::Awake() {
    instance = this;
}

void AudioManager::OnEnable() {
    isSoundEnabled = ReadSwitch(SavedKeys::IS_SOUND_ENABLED);
    isMusicEnabled = ReadSwitch(SavedKeys::IS_MUSIC_ENABLED);
    // Only an off state is announced here; raising true would make SoundManager play its click on
    // load.
    if (!isSoundEnabled) OnSoundStatusChangedEvent.Raise(false);
    if (!isMusicEnabled) OnMusicStatusChangedEvent.Raise(false);
}

void AudioManager::ToggleSound() {
    const bool was = isSoundEnabled;
    // Changed before the event is raised, because handlers such as SoundManager check SoundOn()
    // again.
    isSoundEnabled = !was;
    engine::Prefs().SetInt(SavedKeys::IS_SOUND_ENABLED, was ? SavedKeys::AUDIO_OFF_VALUE : 0);
    OnSoundStatusChangedEvent.Raise(isSoundEnabled);
}

void AudioManager::ToggleMusic() {
    const bool was = isMusicEnabled;
    isMusicEnabled = !was;
    engine::Prefs().SetInt(SavedKeys::IS_MUSIC_ENABLED, was ? SavedKeys::AUDIO_OFF_VALUE : 0);
    OnMusicStatusChangedEvent.Raise(isMusicEnabled);
}

void AudioManager::OnDestroy() {
    // A later instance may have taken the slot in Awake, so only its current holder clears it.
    if (instance == this) instance = nullptr;
}

}  // namespace Ferrowind::Glimra
