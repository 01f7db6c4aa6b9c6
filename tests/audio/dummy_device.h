#pragma once
// Opens the output on SDL's dummy driver, which plays into nothing. ctest hands the tests
// only the video driver's setting (its environment list is split on the way), so the tests
// ask for the audio driver themselves.
#include <SDL.h>

#include "engine/audio/audio_device.h"

namespace atest {

inline bool OpenDummyDevice() {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    return engine::audio::OpenDevice();
}

}  // namespace atest
