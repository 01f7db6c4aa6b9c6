#pragma once
// Opens the output on SDL's dummy driver, which plays into nothing. ctest sets that driver
// too, but the tests ask for it themselves so a test program run by hand behaves the same.
#include <SDL.h>

#include "engine/audio/audio_device.h"

namespace atest {

inline bool OpenDummyDevice() {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    return engine::audio::OpenDevice();
}

}  // namespace atest
