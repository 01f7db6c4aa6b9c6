#include "engine/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/device_state.h"

namespace engine::audio {

namespace {
bool g_open = false;
bool g_tried = false;
bool g_atexit = false;
}  // namespace

// Both outlive every other static: clips (and the device itself) are let go in exit
// handlers and static destructors, in whatever order those run.
DeviceFormat& CurrentFormat() {
    static DeviceFormat* format = new DeviceFormat();
    return *format;
}

std::vector<const AudioClip*>& ClipsWithChunks() {
    static auto* clips = new std::vector<const AudioClip*>();
    return *clips;
}

bool OpenDevice() {
    if (g_open) return true;
    if (g_tried) return false;  // one failed attempt is enough: stay silent
    g_tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int freq = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    CurrentFormat() = DeviceFormat{freq, format, channels};
    Mix_AllocateChannels(kEffectChannels + 1);
    Mix_ReserveChannels(1);  // channel 0 is the music's
    Mix_GroupChannels(1, kEffectChannels, kEffectsGroup);
    g_open = true;
    if (!g_atexit) {
        g_atexit = true;
        std::atexit(CloseDevice);
    }
    return true;
}

void CloseDevice() {
    g_tried = false;  // the next run may find an output
    if (!g_open) return;
    Mix_HaltChannel(-1);
    // Copy: releasing a chunk takes the clip off the list.
    std::vector<const AudioClip*> clips = ClipsWithChunks();
    for (const AudioClip* c : clips) c->ReleaseDeviceChunk();
    ClipsWithChunks().clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

bool DeviceOpen() {
    return g_open;
}

}  // namespace engine::audio
