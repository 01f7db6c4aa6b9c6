// The page's start-up: the clips are made over the frames after the first one, the music
// waits for its clip and then sounds, and the music made a note at a time is the same music.
#include "audio/clip_warm_up.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/game_clips.h"
#include "audio/sound_manager.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/device_state.h"
#include "tests/audio/music_hash.h"
#include "tests/support/play_scene_fixture.h"

namespace {

using Ferrowind::Glimra::AudioManager;
using Ferrowind::Glimra::ClipWarmUp;
using Ferrowind::Glimra::GameClips;
using Ferrowind::Glimra::SoundManager;

std::vector<const engine::AudioClip*> AllClips() {
    const GameClips& g = GameClips::Get();
    return {g.button.get(),   g.gameOver.get(),    g.game.get(),
            g.hitBrick.get(), g.hitPickable.get(), g.destroyerPowerPickable.get()};
}

class ClipWarmUpTest : public scenetest::PlaySceneTest {
  protected:
    void SetUp() override {
        // Clips are made once per process: only a process that has made none can tell.
        for (const engine::AudioClip* c : AllClips()) {
            if (c->synthesised()) GTEST_SKIP() << "clips already made in this process (run alone)";
        }
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);  // as atest::OpenDummyDevice does
        engine::SetPrefs(prefs.get());
        scene::SceneOptions options;
        options.withAudioDevice = true;
        options.synthesiseOverFrames = true;
        scene = scene::BuildPlayScene(world, options);
        if (!engine::audio::DeviceOpen()) GTEST_SKIP() << "no audio driver here";
        Frames(1);
    }
    void TearDown() override {
        engine::audio::CloseDevice();
        scenetest::PlaySceneTest::TearDown();
    }

    ClipWarmUp& WarmUp() {
        return *SoundManager::instance->gameObject().GetComponent<ClipWarmUp>();
    }
    engine::MusicPlayer& Music() { return *SoundManager::instance->bgMusicSource; }
    /// Frames until every clip is made; how many it took (0: never within a minute).
    int FramesToWarm() {
        for (int frames = 1; frames <= 3600; ++frames) {
            Frames(1);
            if (WarmUp().done()) return frames;
        }
        return 0;
    }
};

TEST_F(ClipWarmUpTest, TheFirstFrameMakesNoClipAndTheMusicSoundsOnceItsClipIsMade) {
    for (const engine::AudioClip* c : AllClips()) EXPECT_FALSE(c->synthesised()) << c->name();
    EXPECT_TRUE(Music().isPlaying());
    EXPECT_TRUE(Music().waiting());
    EXPECT_EQ(Mix_Playing(engine::audio::kMusicChannel), 0);

    const int frames = FramesToWarm();
    ASSERT_GT(frames, 0);
    EXPECT_GT(frames, 2);  // the music alone is many frames' worth of work
    for (const engine::AudioClip* c : AllClips()) EXPECT_TRUE(c->synthesised()) << c->name();
    EXPECT_FALSE(Music().waiting());
    EXPECT_NE(Mix_Playing(engine::audio::kMusicChannel), 0);
    EXPECT_EQ(Mix_GetChunk(engine::audio::kMusicChannel), GameClips::Get().game->DeviceChunk());
    EXPECT_EQ(atest::MusicHash(*GameClips::Get().game), atest::kMusicHash);
}

TEST_F(ClipWarmUpTest, MusicSwitchedOffWhileItsClipIsMadeStaysSilent) {
    Frames(3);  // part of the music is made
    ASSERT_FALSE(GameClips::Get().game->synthesised());
    AudioManager::instance->ToggleMusic();
    EXPECT_FALSE(Music().isPlaying());
    ASSERT_GT(FramesToWarm(), 0);
    EXPECT_FALSE(Music().isPlaying());
    EXPECT_EQ(Mix_Playing(engine::audio::kMusicChannel), 0);

    AudioManager::instance->ToggleMusic();  // on again: sounds at once, the clip is made
    EXPECT_NE(Mix_Playing(engine::audio::kMusicChannel), 0);
}

TEST_F(ClipWarmUpTest, AHitBeforeItsClipIsMadeStillSounds) {
    const GameClips& g = GameClips::Get();
    ASSERT_FALSE(g.hitBrick->synthesised());
    SoundManager::instance->sfxMusicSource->PlayOneShot(g.hitBrick);
    EXPECT_TRUE(g.hitBrick->synthesised());
    EXPECT_NE(Mix_Playing(-1), 0);
}

}  // namespace
