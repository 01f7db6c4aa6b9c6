// The synthesised clips and the players on a real (dummy-driver) output: clips are made
// for the device once, overlapping one-shots never fail, and closing the output leaves the
// players silent but working.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/game_clips.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_players.h"
#include "engine/world.h"
#include "tests/audio/dummy_device.h"
#include "tests/audio/music_hash.h"

namespace {

using Ferrowind::Glimra::GameClips;

int Peak(const engine::AudioClip& c) {
    int peak = 0;
    for (auto s : c.samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(GameClipsTest, EveryClipIsNamedAudibleAndLeavesHeadroom) {
    const GameClips& g = GameClips::Get();
    struct Case {
        const engine::AudioClipPtr& clip;
        const char* name;
        float maxSeconds;
    };
    const Case cases[] = {
        {g.button, "button", 0.2f},
        {g.gameOver, "Game_Over", 3.0f},
        {g.hitBrick, "hitBrick", 0.15f},
        {g.hitPickable, "hitPickable", 0.3f},
        {g.destroyerPowerPickable, "DestroyerPowerPickable", 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.clip);
        EXPECT_EQ(c.clip->name(), c.name);
        EXPECT_LE(c.clip->lengthSeconds(), c.maxSeconds);  // hits must stay short: dozens a second
        const int peak = Peak(*c.clip);
        EXPECT_GT(peak, 3000);
        EXPECT_LT(peak, 26000);  // headroom for overlapping hits
        // Effects fade to silence: no click at their end.
        EXPECT_LT(std::abs(static_cast<int>(c.clip->samples().back())), 200);
    }
    EXPECT_EQ(&GameClips::Get(), &g);  // made once
}

TEST(GameClipsTest, TheMusicIsALongQuietSeamlessLoop) {
    const engine::AudioClip& m = *GameClips::Get().game;
    EXPECT_EQ(m.name(), "Game");
    EXPECT_GE(m.lengthSeconds(), 8.0f);
    EXPECT_LT(Peak(m), 20000);
    // The jump from the last sample to the first is no bigger than steps inside the loop.
    const auto& s = m.samples();
    int largestStep = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    EXPECT_EQ(atest::MusicHash(m), atest::kMusicHash);  // made in one go, as a device opening does
}

int g_synthesised = 0;
std::vector<std::int16_t> Tone() {
    ++g_synthesised;
    return std::vector<std::int16_t>(4410, 1000);
}

// Synthesis costs tens of milliseconds at start-up: a run without sound must not pay it.
TEST(AudioClipTest, ASynthesisedClipIsMadeOnlyWhenReadOrPlayedOnADevice) {
    g_synthesised = 0;
    auto silent = std::make_shared<engine::AudioClip>("tone", &Tone);
    EXPECT_FALSE(silent->synthesised());
    {
        engine::World world;
        auto& sfx = world.CreateObject("Players").AddComponent<engine::EffectsPlayer>();
        sfx.PlayOneShot(silent);  // no device is open
        EXPECT_EQ(sfx.oneShotCount(), 1u);
    }
    EXPECT_EQ(silent->DeviceChunk(), nullptr);
    EXPECT_EQ(g_synthesised, 0);
    EXPECT_EQ(silent->samples().size(), 4410u);  // read: made now, once
    EXPECT_NEAR(silent->lengthSeconds(), 0.1f, 1e-6f);
    EXPECT_TRUE(silent->synthesised());
    EXPECT_EQ(g_synthesised, 1);

    if (!atest::OpenDummyDevice()) GTEST_SKIP() << "no audio driver here";
    auto played = std::make_shared<engine::AudioClip>("tone", &Tone);
    EXPECT_NE(played->DeviceChunk(), nullptr);
    EXPECT_EQ(g_synthesised, 2);
    engine::audio::CloseDevice();
}

class AudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!atest::OpenDummyDevice()) GTEST_SKIP() << "no audio driver here";
    }
    void TearDown() override { engine::audio::CloseDevice(); }
    engine::World world;
};

TEST_F(AudioOutputTest, ManyOverlappingOneShotsAndTheMusicPlayAndStop) {
    engine::GameObject& o = world.CreateObject("Players");
    auto& sfx = o.AddComponent<engine::EffectsPlayer>();
    auto& music = o.AddComponent<engine::MusicPlayer>();
    const GameClips& g = GameClips::Get();
    for (int i = 0; i < 40; ++i)
        sfx.PlayOneShot(i % 2 ? g.hitBrick : g.hitPickable);  // more than the channels
    EXPECT_EQ(sfx.oneShotCount(), 40u);
    EXPECT_NE(g.hitBrick->DeviceChunk(), nullptr);
    music.clip = g.game;
    music.Play();
    EXPECT_TRUE(music.isPlaying());
    music.Play();  // again: from the top
    EXPECT_EQ(music.playCount(), 2u);
    o.SetActive(false);  // a disabled player falls silent
    EXPECT_FALSE(music.isPlaying());

    engine::audio::CloseDevice();
    EXPECT_EQ(g.hitBrick->DeviceChunk(), nullptr);
    sfx.PlayOneShot(g.button);  // silent now, still counted
    EXPECT_EQ(sfx.oneShotCount(), 41u);
}

}  // namespace
