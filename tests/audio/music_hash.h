#pragma once
// A fingerprint of the music's samples, pinned from the music made in one go: however its
// making is split up, the loop must stay the same.
#include <cstdint>

#include "engine/audio/audio_clip.h"

namespace atest {

inline std::uint64_t MusicHash(const engine::AudioClip& clip) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a over the samples' bits
    for (std::int16_t s : clip.samples()) {
        h ^= static_cast<std::uint16_t>(s);
        h *= 1099511628211ull;
    }
    return h;
}

inline constexpr std::uint64_t kMusicHash = 0x9c2e31682b91467dull;

}  // namespace atest
