#pragma once
// Shared between the device and the clips/players (not for the game).
#include <cstdint>
#include <vector>

namespace engine {
class AudioClip;
}

namespace engine::audio {

inline constexpr int kMusicChannel = 0;
inline constexpr int kEffectChannels = 16;
/// The mixer group of channels 1..kEffectChannels: the effects look for a free or the oldest
/// channel only in it, so the music's channel is never theirs to take.
inline constexpr int kEffectsGroup = 1;

struct DeviceFormat {
    int frequency = 0;
    std::uint16_t format = 0;
    int channels = 0;
};
DeviceFormat& CurrentFormat();
/// Clips that hold a device copy, so closing the device can drop them all.
std::vector<const AudioClip*>& ClipsWithChunks();

}  // namespace engine::audio
