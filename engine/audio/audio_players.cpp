#include "engine/audio/audio_players.h"

#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/audio/device_state.h"

namespace engine {

namespace {
int MixVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}
}  // namespace

void EffectsPlayer::PlayOneShot(const AudioClip* clip, float volumeScale) {
    if (clip == nullptr) return;
    ++oneShotCount_;
    lastClip_ = clip;
    auto* chunk = static_cast<Mix_Chunk*>(clip->DeviceChunk());
    if (chunk == nullptr) return;  // silent run
    // Any free effect channel; when all are busy the oldest gives way, so a burst of hits
    // never silences the newest one.
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        channel = Mix_GroupOldest(-1);
        if (channel >= 0) {
            Mix_HaltChannel(channel);
            channel = Mix_PlayChannel(channel, chunk, 0);
        }
    }
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume * volumeScale));
}

MusicPlayer::~MusicPlayer() {
    Stop();
}

void MusicPlayer::Play() {
    Stop();
    if (!clip) return;
    playing_ = true;
    ++playCount_;
    auto* chunk = static_cast<Mix_Chunk*>(clip->DeviceChunk());
    if (chunk == nullptr) return;
    channel_ = Mix_PlayChannel(audio::kMusicChannel, chunk, loop ? -1 : 0);
    if (channel_ >= 0) Mix_Volume(channel_, MixVolume(volume));
}

bool MusicPlayer::isPlaying() const {
    if (!playing_) return false;
    if (channel_ >= 0 && audio::DeviceOpen() && !loop) return Mix_Playing(channel_) != 0;
    return true;
}

void MusicPlayer::Stop() {
    if (channel_ >= 0 && audio::DeviceOpen()) Mix_HaltChannel(channel_);
    channel_ = -1;
    playing_ = false;
}

}  // namespace engine
