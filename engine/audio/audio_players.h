#pragma once
// The two players of the game's sound: an effects player whose one-shots overlap, and a
// music player that holds one clip and plays it (looping by default). Both count what they
// were asked to play, so silent runs and tests can tell what would have sounded.
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/object.h"

namespace engine {

class EffectsPlayer : public Component {
  public:
    /// Plays `clip` once on top of whatever is sounding. Null plays nothing and counts nothing.
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f) {
        PlayOneShot(clip.get(), volumeScale);
    }

    float volume = 1.0f;
    /// One-shots asked for since creation, and the latest one.
    std::uint64_t oneShotCount() const { return oneShotCount_; }
    const AudioClip* lastClip() const { return lastClip_; }

  private:
    std::uint64_t oneShotCount_ = 0;
    const AudioClip* lastClip_ = nullptr;
};

class MusicPlayer : public Component {
  public:
    ~MusicPlayer() override;

    /// The clip Play starts; none leaves the player silent.
    AudioClipPtr clip;
    bool loop = true;
    float volume = 0.6f;

    /// Starts `clip` from its beginning, also when it is already playing.
    void Play();
    /// With this set, Play on a clip whose samples are not made yet does not make them: the
    /// player counts as playing and starts sounding at the first StartWhenMade after they are.
    bool waitForSynthesis = false;
    void StartWhenMade();
    /// Playing, but waiting for its clip's samples.
    bool waiting() const { return waiting_; }
    void Stop();
    /// Started and not stopped (a clip that does not loop also stops at its end).
    bool isPlaying() const;
    /// Play calls that started a clip since creation.
    std::uint64_t playCount() const { return playCount_; }

  protected:
    void OnDisable() override { Stop(); }

  private:
    void Sound();  // the clip on the music channel

    bool playing_ = false;
    bool waiting_ = false;
    int channel_ = -1;
    std::uint64_t playCount_ = 0;
};

}  // namespace engine
