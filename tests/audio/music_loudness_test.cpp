// The music as the scene plays it (its clip at its player's volume, on two speakers): about
// as loud as mobile games play theirs, with the low-mid energy that phone speakers lose
// moved where they can play it.
#include <gtest/gtest.h>

#include <vector>

#include "audio/sound_manager.h"
#include "tests/audio/loudness.h"
#include "tests/services/scene_fixture.h"

namespace {

using Ferrowind::Glimra::SoundManager;

class MusicLoudnessTest : public atest::SceneTest {};

TEST_F(MusicLoudnessTest, TheMusicAsPlayedMeetsMobileLoudnessWithLessLowMidEnergy) {
    ASSERT_NE(SoundManager::instance, nullptr);
    const engine::MusicPlayer& player = *SoundManager::instance->bgMusicSource;
    ASSERT_NE(player.clip, nullptr);
    const float gain = player.volume / 32768.0f;
    std::vector<float> played;
    played.reserve(player.clip->samples().size());
    for (std::int16_t s : player.clip->samples()) played.push_back(static_cast<float>(s) * gain);
    const double rate = player.clip->sampleRate();

    const double lufs = atest::IntegratedLoudness(played, rate, 2);
    EXPECT_GE(lufs, -16.0);
    EXPECT_LE(lufs, -14.0);
    // It was 71 % at 100-400 Hz (the bass and the pads' fundamentals); phones play little of it.
    EXPECT_LT(atest::BandShare(played, rate, 100.0, 400.0), 0.40);
}

TEST(LoudnessMeterTest, MeasuresAKnownToneAsTheStandardDoes) {
    // A 1 kHz sine at -18 dBFS peak on one speaker reads about -21 LUFS, and on two, 3 LU more.
    std::vector<float> tone(44100 * 5);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.1259f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
    EXPECT_NEAR(atest::IntegratedLoudness(tone, 44100, 1), -21.0, 0.3);
    EXPECT_NEAR(atest::IntegratedLoudness(tone, 44100, 2), -18.0, 0.3);
    EXPECT_GT(atest::BandShare(tone, 44100, 800, 1250), 0.9);
    EXPECT_LT(atest::BandShare(tone, 44100, 100, 400), 0.02);
}

}  // namespace
