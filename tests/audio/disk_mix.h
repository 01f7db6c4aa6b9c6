#pragma once
// Renders what the mixer would send to the speakers: SDL's disk driver writes the device's
// stream to a file in real time, and the test reads it back as stereo 16-bit samples.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace atest {

struct DiskMix {
    std::vector<std::int16_t> samples;  // interleaved left/right
    bool opened = false;
};

/// Opens the output on the disk driver, calls `frame(n)` once per 1/60 s for `frames` frames
/// (sleeping between them, as a window's loop does), then closes it and returns the file.
inline DiskMix RenderThroughMixer(const std::string& file, int frames,
                                  const std::function<void(int)>& frame) {
    DiskMix out;
    const char* oldDriver = SDL_getenv("SDL_AUDIODRIVER");
    const std::string restore = oldDriver != nullptr ? oldDriver : "";
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    out.opened = engine::audio::OpenDevice();
    if (out.opened) {
        const Uint64 start = SDL_GetTicks64();
        for (int n = 0; n < frames; ++n) {
            frame(n);
            // Frames keep to the wall clock, as the device does.
            const Uint64 due = start + static_cast<Uint64>((n + 1) * 1000 / 60);
            const Uint64 now = SDL_GetTicks64();
            if (due > now) SDL_Delay(static_cast<Uint32>(due - now));
        }
        engine::audio::CloseDevice();
    }
    SDL_setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    out.samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
        out.samples[i] = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i])) |
            static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    std::remove(file.c_str());
    return out;
}

}  // namespace atest
