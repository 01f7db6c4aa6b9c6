#pragma once
// The one place menu and game sounds are played from, by clip name (the ball plays its own
// hit sounds). Listens to the switches: music on restarts "Game", music off stops it.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_players.h"
#include "engine/behaviour.h"

namespace Ferrowind::Glimra {

class SoundManager : public engine::Behaviour {
  public:
    static inline SoundManager* instance = nullptr;

    // --- scene values ---
    engine::MusicPlayer* bgMusicSource = nullptr;
    engine::EffectsPlayer* sfxMusicSource = nullptr;
    std::vector<engine::AudioClipPtr> sfxAudioclips;
    std::vector<engine::AudioClipPtr> bgAudioClips;

    /// Once, at full volume, over whatever is sounding; only while sound is on.
    void PlaySfxMusic(const std::string& name);
    /// Makes the named clip the music and starts it from the top; only while music is on.
    void PlayBgMusic(const std::string& name);
    void StopBgMusic();

    /// First clip whose name equals `name` exactly (case-sensitive), or null.
    const engine::AudioClip* GetSfxAudioClipByName(const std::string& name) const;
    engine::AudioClipPtr GetBgAudioClipByName(const std::string& name) const;

    void MusicStatusChanged(bool isMusicEnabled);
    void SoundStatusChanged(bool isSoundEnabled);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace Ferrowind::Glimra
