#include "engine/audio/audio_players.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/audio_device.h"
#include "engine/audio/device_state.h"
#include "engine/world.h"

namespace engine {

namespace {
int MixVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// Hits of one clip asked for in the same frame would start on the same sample and add up
// with no limit (five reach full scale). They play as one voice instead, a little louder for
// each extra hit, as independent sources add, up to about +3.5 dB.
constexpr float kMaxBurstGain = 1.5f;
float BurstGain(int hits) {
    return std::min(kMaxBurstGain, std::sqrt(static_cast<float>(std::max(hits, 1))));
}

// Many hits sounding at once (hundreds a second in a late volley) would still add up past
// full scale: each new voice is quieter the more effect channels are already busy (one or
// two take it down by 3 dB, all sixteen by 11 dB). The music keeps the rest of the headroom.
constexpr float kCrowdHalf = 1.5f;
float CrowdGain() {
    int busy = 0;
    for (int ch = 1; ch <= audio::kEffectChannels; ++ch) busy += Mix_Playing(ch) != 0 ? 1 : 0;
    return 1.0f / std::sqrt(1.0f + static_cast<float>(busy) / kCrowdHalf);
}

struct EffectVoice {
    const World* world = nullptr;
    long long frame = -1;
    float level = 0.0f;  // one hit's volume
    int hits = 0;
};
// By channel; an entry counts only while its channel still plays the same chunk.
std::array<EffectVoice, audio::kEffectChannels + 1> g_voices;

/// The effect channel already playing `chunk` that started in this frame, or -1.
int VoiceStartedThisFrame(const Mix_Chunk* chunk, const World& world) {
    for (int ch = 1; ch <= audio::kEffectChannels; ++ch) {
        const EffectVoice& v = g_voices[static_cast<std::size_t>(ch)];
        if (v.world == &world && v.frame == world.frame() && Mix_Playing(ch) != 0 &&
            Mix_GetChunk(ch) == chunk) {
            return ch;
        }
    }
    return -1;
}
}  // namespace

void EffectsPlayer::PlayOneShot(const AudioClip* clip, float volumeScale) {
    if (clip == nullptr) return;
    ++oneShotCount_;
    lastClip_ = clip;
    auto* chunk = static_cast<Mix_Chunk*>(clip->DeviceChunk());
    if (chunk == nullptr) return;  // silent run
    if (const int merged = VoiceStartedThisFrame(chunk, world()); merged >= 0) {
        EffectVoice& v = g_voices[static_cast<std::size_t>(merged)];
        ++v.hits;
        Mix_Volume(merged, MixVolume(v.level * BurstGain(v.hits)));
        return;
    }
    // A free effect channel; when all are busy the oldest effect gives way, so a burst of
    // hits never silences the newest one. Only the effects' group is searched: the music's
    // channel is never taken.
    int channel = Mix_GroupAvailable(audio::kEffectsGroup);
    if (channel < 0) {
        channel = Mix_GroupOldest(audio::kEffectsGroup);
        if (channel >= 0) Mix_HaltChannel(channel);
    }
    if (channel < 0) return;
    const float level = volume * volumeScale * CrowdGain();
    channel = Mix_PlayChannel(channel, chunk, 0);
    if (channel < 0) return;
    Mix_Volume(channel, MixVolume(level));
    g_voices[static_cast<std::size_t>(channel)] = EffectVoice{&world(), world().frame(), level, 1};
}

MusicPlayer::~MusicPlayer() {
    Stop();
}

void MusicPlayer::Play() {
    Stop();
    if (!clip) return;
    playing_ = true;
    ++playCount_;
    if (waitForSynthesis && !clip->synthesised()) {
        waiting_ = true;
        return;
    }
    Sound();
}

void MusicPlayer::StartWhenMade() {
    if (!waiting_ || !clip || !clip->synthesised()) return;
    waiting_ = false;
    Sound();
}

void MusicPlayer::Sound() {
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
    waiting_ = false;
}

}  // namespace engine
