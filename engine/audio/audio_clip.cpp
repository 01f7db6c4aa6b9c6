/*
 * Turns mono samples into a mixer chunk in the device's format, on demand. DeviceChunk pulls the
 * samples through samples(), converts them, keeps the result and lists the clip in
 * ClipsWithChunks; ReleaseDeviceChunk undoes this when the device closes or the clip is destroyed.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/audio_device.h"
#include "engine/audio/device_state.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate) {}

AudioClip::AudioClip(std::string name, Synthesis synthesis, int sampleRate)
    : name_(std::move(name)), synthesis_(synthesis), sampleRate_(sampleRate) {}

const std::vector<std::int16_t>& AudioClip::samples() const {
    if (synthesis_ != nullptr) {
        samples_ = synthesis_();
        // Null marks the samples as made, even if the synthesis returned none, so it runs only
        // once.
        synthesis_ = nullptr;
    }
    return samples_;
}

AudioClip::~AudioClip() {
    ReleaseDeviceChunk();
}

void* AudioClip::DeviceChunk() const {
    if (chunk_ != nullptr) return chunk_;
    // Without an open device nothing is made, not even the samples.
    if (!audio::DeviceOpen() || samples().empty()) return nullptr;
    const audio::DeviceFormat& out = audio::CurrentFormat();
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, sampleRate_, out.format,
                          static_cast<Uint8>(out.channels), out.frequency) < 0) {
        return nullptr;
    }
    const std::size_t bytes = samples_.size() * sizeof(std::int16_t);
    cvt.len = static_cast<int>(bytes);
    // SDL converts in place, so the buffer must hold the largest stage: 1000 samples are 2000
    // bytes, and a len_mult of 2 reserves 4000.
    converted_.assign(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)), 0);
    std::memcpy(converted_.data(), samples_.data(), bytes);
    cvt.buf = converted_.data();
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
        converted_.clear();
        return nullptr;
    }
    const Uint32 len =
        cvt.needed != 0 ? static_cast<Uint32>(cvt.len_cvt) : static_cast<Uint32>(bytes);
    // The chunk points into converted_ without copying, so that buffer must not change or move
    // while the chunk exists.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(converted_.data(), len);
    if (chunk == nullptr) {
        converted_.clear();
        return nullptr;
    }
    chunk_ = chunk;
    audio::ClipsWithChunks().push_back(this);
    return chunk_;
}

void AudioClip::ReleaseDeviceChunk() const {
    if (chunk_ == nullptr) return;
    // Freeing halts any channel still playing it, so the bytes can go afterwards.
    Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
    // Makes a second release do nothing and lets DeviceChunk convert again for a reopened device.
    chunk_ = nullptr;
    converted_.clear();
    converted_.shrink_to_fit();
    auto& list = audio::ClipsWithChunks();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace engine
