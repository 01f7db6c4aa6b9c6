/*
 * Plays effects and background music by clip name, each gated by its AudioManager switch. While
 * enabled it listens to both switch events, so a toggle starts or stops the music and clicks when
 * something is turned on.
 */
#include "audio/sound_manager.h"

#include "audio/audio_manager.h"

namespace Ferrowind::Glimra {

void SoundManager::Awake() {
    instance = this;
}

void SoundManager::OnEnable() {
    AudioManager::OnMusicStatusChangedEvent.Add(this, &SoundManager::MusicStatusChanged);
    AudioManager::OnSoundStatusChangedEvent.Add(this, &SoundManager::SoundStatusChanged);
}

void SoundManager::OnDisable() {
    AudioManager::OnMusicStatusChangedEvent.Remove(this, &SoundManager::MusicStatusChanged);
    AudioManager::OnSoundStatusChangedEvent.Remove(this, &SoundManager::SoundStatusChanged);
}

void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

const engine::AudioClip* SoundManager::GetSfxAudioClipByName(const std::string& name) const {
    for (const auto& clip : sfxAudioclips) {
        // Empty entries are skipped, and the first of any duplicate names wins.
        if (clip && clip->name() == name) return clip.get();
    }
    return nullptr;
}

engine::AudioClipPtr SoundManager::GetBgAudioClipByName(const std::string& name) const {
    for (const auto& clip : bgAudioClips) {
        if (clip && clip->name() == name) return clip;
    }
    return nullptr;
}

void SoundManager::PlaySfxMusic(const std::string& name) {
    if (!AudioManager::SoundOn() || sfxMusicSource == nullptr) return;
    sfxMusicSource->PlayOneShot(GetSfxAudioClipByName(name), 1.0f);
}

void SoundManager::PlayBgMusic(const std::string& name) {
    if (!AudioManager::MusicOn() || bgMusicSource == nullptr) return;
    // An unknown name leaves the source with a null clip, replacing the previous one.
    bgMusicSource->clip = GetBgAudioClipByName(name);
    bgMusicSource->Play();
}

void SoundManager::StopBgMusic() {
    // Not gated by the switch: MusicOn() is already false when the off event arrives.
    if (bgMusicSource != nullptr) bgMusicSource->Stop();
}

void SoundManager::MusicStatusChanged(bool isMusicEnabled) {
    if (isMusicEnabled) {
        // The click obeys the sound switch, so turning music on with sound off starts it without a
        // click.
        PlaySfxMusic("button");
        PlayBgMusic("Game");
    } else {
        StopBgMusic();
    }
}

void SoundManager::SoundStatusChanged(bool isSoundEnabled) {
    if (isSoundEnabled) PlaySfxMusic("button");
}

}  // namespace Ferrowind::Glimra
