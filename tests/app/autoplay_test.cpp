// The autoplay bot plays whole matches through the screens and the input path, never
// hangs a volley, and a seed always gives the same match.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/autoplay_bot.h"
#include "engine/platform/platform.h"
#include "engine/prefs/preference_store.h"
#include "engine/world.h"
#include "match/game_manager.h"
#include "scene/play_scene.h"
#include "screens/ui_manager.h"
#include "services/ad_service.h"
#include "services/local_game_services.h"

namespace {

// What a match leaves behind, copied out as plain values because the world and its scene are gone
// when Play returns.
struct Outcome {
    std::string report;
    bool finished = false;
    bool stalled = false;
    int volleys = 0;
    int turn = 0;
    bool gameOverShown = false;
    double seconds = 0.0;
};

// One match as `plinkstone --headless --autoplay --seed N [--turns T]` plays it.
Outcome Play(std::uint64_t seed, int turns) {
    // Platform, services and ads outlive a single match, so they are reset first; otherwise a
    // second run with the same seed could start from what the first one left.
    engine::platform::Reset();
    services::LocalGameServices::Instance().Shutdown();
    services::AdService::Instance().ResetForTests();
    auto prefs = engine::PreferenceStore::InMemory();
    engine::SetPrefs(prefs.get());
    Outcome out;
    {
        // The inner block destroys the bot, scene and world while the preferences are still set;
        // only then is the global pointer cleared, before the store it points to goes away.
        engine::World world(seed);
        scene::PlayScene scene = scene::BuildPlayScene(world);
        app::AutoplayBot bot(scene, turns);
        constexpr float kFrame = 1.0f / 60.0f;
        // A cap against a match that never ends. The float 1/60 is slightly above the exact value,
        // so the division gives just under 216000 and truncates to 215999 frames.
        const long long maxFrames = static_cast<long long>(3600.0 / kFrame);  // an hour of play
        long long f = 0;
        for (; f < maxFrames && !bot.Finished(); ++f) {
            bot.BeforeFrame();
            world.RunFrame(kFrame);
        }
        out.finished = bot.Finished();
        out.stalled = bot.stalled();
        out.volleys = bot.volleys();
        out.turn = scene.gameManager->nTurn;
        out.gameOverShown = scene.uiManager->gameOver->activeInHierarchy();
        out.seconds = world.time().unscaledTime;
        // A fixed 0.0 in place of a measured time, so that two runs of one seed can give the same
        // report text.
        out.report = bot.ReportJson(seed, f, out.seconds, 0.0);
    }
    engine::SetPrefs(nullptr);
    return out;
}

// Returns the raw text from after the colon to the next comma or brace: "turns" in
// {"score":9,"turns":8} gives 8. A missing key gives an empty string. Enough for flat numbers, not
// for nested values or strings holding commas.
std::string Field(const std::string& json, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    const auto at = json.find(k);
    if (at == std::string::npos) return {};
    const auto end = json.find_first_of(",}", at + k.size());
    return json.substr(at + k.size(), end - at - k.size());
}

TEST(Autoplay, WholeMatchesEndAtGameOverAndRepeatPerSeed) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const Outcome a = Play(seed, 0);
        ASSERT_TRUE(a.finished);
        EXPECT_FALSE(a.stalled) << a.report;
        EXPECT_TRUE(a.gameOverShown) << a.report;
        EXPECT_GT(a.volleys, 0);
        // Every offer was declined, so the match ended at the first loss.
        EXPECT_EQ(Field(a.report, "continues_offered"), "1");
        EXPECT_EQ(Field(a.report, "score"), std::to_string(a.turn));
        EXPECT_EQ(Field(a.report, "turns"), std::to_string(a.volleys));
        EXPECT_EQ(Field(a.report, "best"), std::to_string(a.turn));  // a fresh device
        for (const char* key : {"seed", "balls", "bricks_destroyed", "coins", "frames",
                                "sim_seconds", "wall_seconds"}) {
            EXPECT_FALSE(Field(a.report, key).empty()) << key;
        }
        // Compares the whole report as text, so a difference in any reported value, even the frame
        // count, fails the test.
        const Outcome b = Play(seed, 0);
        EXPECT_EQ(a.report, b.report);
    }
}

TEST(Autoplay, TurnLimitStopsAfterThatManyTurns) {
    const Outcome a = Play(2, 8);
    ASSERT_TRUE(a.finished);
    EXPECT_FALSE(a.stalled);
    EXPECT_EQ(a.volleys, 8);
    // The game's counter stands one past the volleys played: eight volleys leave it at 9.
    EXPECT_EQ(a.turn, 9);
    EXPECT_FALSE(a.gameOverShown);
    EXPECT_EQ(Field(a.report, "turns"), "8");
    EXPECT_EQ(Field(a.report, "continues_offered"), "0");
}

TEST(Autoplay, SeedsDiffer) {
    EXPECT_NE(Play(5, 6).report, Play(6, 6).report);
}

}  // namespace
