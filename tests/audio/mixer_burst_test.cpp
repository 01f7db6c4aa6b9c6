// Big volleys through the real mixer (rendered to a file by SDL's disk driver): the music
// survives any number of hits, and hits that start together stay loud without clipping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/game_clips.h"
#include "engine/audio/audio_players.h"
#include "engine/world.h"
#include "tests/audio/disk_mix.h"

namespace {

using Ferrowind::Glimra::GameClips;

constexpr int kRate = 44100;

std::string MixFile(const char* name) {
    return ::testing::TempDir() + "plinkstone_mix_" + std::to_string(::getpid()) + "_" + name;
}

/// RMS of both channels over [from, to) seconds, in full-scale units.
double Rms(const std::vector<std::int16_t>& s, double from, double to) {
    const auto a = static_cast<std::size_t>(from * kRate) * 2;
    const auto b = std::min(s.size(), static_cast<std::size_t>(to * kRate) * 2);
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) / 32768.0 : 0.0;
}

int Peak(const std::vector<std::int16_t>& s, double from, double to) {
    const auto a = static_cast<std::size_t>(from * kRate) * 2;
    const auto b = std::min(s.size(), static_cast<std::size_t>(to * kRate) * 2);
    int peak = 0;
    for (std::size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

std::size_t Clipped(const std::vector<std::int16_t>& s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](std::int16_t x) { return x >= 32767 || x <= -32767; }));
}

/// A match's sound set-up: the music on its player and one effects player per ball, at the
/// levels the scene gives them.
struct Volley {
    engine::World world;
    engine::MusicPlayer* music = nullptr;
    std::vector<engine::EffectsPlayer*> balls;
    explicit Volley(int ballCount) {
        // Made before the device opens, so making them holds up no frame of the rendering.
        const GameClips& g = GameClips::Get();
        for (const auto* clip : {g.game.get(), g.hitBrick.get(), g.hitPickable.get()})
            (void)clip->samples();
        engine::GameObject& o = world.CreateObject("SoundManager");
        music = &o.AddComponent<engine::MusicPlayer>();
        music->volume = 1.0f;
        music->clip = GameClips::Get().game;
        for (int i = 0; i < ballCount; ++i) {
            auto& p = world.CreateObject("Ball").AddComponent<engine::EffectsPlayer>();
            p.volume = 0.6f;  // as the scene sets a ball's player
            balls.push_back(&p);
        }
    }
    /// `hits` balls (round the list) hit a brick this frame, then the frame runs.
    void Frame(int hits) {
        const GameClips& g = GameClips::Get();
        for (int i = 0; i < hits; ++i) {
            balls[static_cast<std::size_t>(i) % balls.size()]->PlayOneShot(
                i % 5 == 4 ? g.hitPickable : g.hitBrick);
        }
        world.RunFrame(1.0f / 60.0f);
    }
};

TEST(MixerBurstTest, AVolleyOfHitsNeverStopsTheMusicAndNeverClips) {
    Volley v(64);
    // 0.5 s of music, a frame with 40 hits at once (a wide volley reaching one row), a
    // second of 8 hits a frame (about 500 a second), then music alone again.
    const atest::DiskMix mix = atest::RenderThroughMixer(MixFile("volley"), 200, [&](int n) {
        if (n == 0) v.music->Play();
        if (n == 30)
            v.Frame(40);
        else if (n > 30 && n <= 90)
            v.Frame(8);
        else
            v.Frame(0);
    });
    if (!mix.opened) GTEST_SKIP() << "no disk audio driver here";
    ASSERT_GT(mix.samples.size(), static_cast<std::size_t>(kRate * 2 * 3));

    const double musicBefore = Rms(mix.samples, 0.1, 0.5);
    ASSERT_GT(musicBefore, 0.01);  // the music was sounding
    // Long after the last hit has faded, the music still sounds as loud as before.
    EXPECT_GT(Rms(mix.samples, 2.2, 3.0), musicBefore * 0.5);
    EXPECT_EQ(Clipped(mix.samples), 0u);
}

TEST(MixerBurstTest, HitsThatStartTogetherSoundLouderThanOneButStayUnclipped) {
    struct Case {
        int hits;
        const char* name;
    };
    int singlePeak = 0;
    for (const Case c : {Case{1, "one"}, Case{17, "seventeen"}, Case{200, "two_hundred"}}) {
        SCOPED_TRACE(c.name);
        Volley v(c.hits);
        const atest::DiskMix mix = atest::RenderThroughMixer(
            MixFile(c.name), 24, [&](int n) { v.Frame(n == 0 ? c.hits : 0); });
        if (!mix.opened) GTEST_SKIP() << "no disk audio driver here";
        const int peak = Peak(mix.samples, 0.0, 0.4);
        EXPECT_EQ(Clipped(mix.samples), 0u);
        if (c.hits == 1) {
            singlePeak = peak;
            EXPECT_GT(peak, 2000);
        } else {
            EXPECT_GT(peak, singlePeak * 1.2);  // a burst is bigger than one hit
            EXPECT_LT(peak, 32767 * 0.9);       // with room left for the music
        }
    }
}

}  // namespace
