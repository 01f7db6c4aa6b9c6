// The ball plays its own hit sounds, and only while sound effects are on.
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "engine/audio/audio_players.h"
#include "launcher/ball.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "tests/services/scene_fixture.h"
#include "vocabulary/saved_keys.h"

namespace {

using namespace Ferrowind::Glimra;

class BallSoundTest : public atest::SceneTest {
  protected:
    /// One-shots played by every ball of the launcher.
    std::uint64_t BallSounds() {
        std::uint64_t n = 0;
        for (Ball* b : scene.player->balls) {
            if (b != nullptr && b->source != nullptr) n += b->source->oneShotCount();
        }
        return n;
    }
    /// Three volleys at fixed angles (the board is seeded, so both runs see the same one).
    void PlayThreeTurns() {
        Click(ui().buttons.play);
        const float aims[] = {-1.2f, 0.4f, 1.5f};
        for (int turn = 0; turn < 3; ++turn) {
            ASSERT_TRUE(RunUntil([] { return Armed(); }, 3.0f));
            const engine::Vec2 at = scene.player->transform().position().xy();
            Swipe(at + engine::Vec2{0.0f, 0.5f}, at + engine::Vec2{aims[turn], 2.0f});
            ASSERT_TRUE(RunUntil([&] { return scene.gameManager->nTurn == turn + 2; }, 40.0f));
        }
    }
};

TEST_F(BallSoundTest, HitsSoundWithEffectsOn) {
    PlayThreeTurns();
    EXPECT_GT(BallSounds(), 0u);
}

TEST_F(BallSoundTest, EffectsOffSilencesTheBallsHits) {
    AudioManager::instance->ToggleSound();
    ASSERT_FALSE(AudioManager::instance->isSoundEnabled);
    PlayThreeTurns();
    EXPECT_EQ(BallSounds(), 0u);
}

}  // namespace
