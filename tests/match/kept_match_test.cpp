// The unfinished match across restarts. Each "run" is a fresh world, scene and store opened
// from a file, as after a restart; a kill is a copy of that file taken at the moment of the
// kill (the store writes the disk only when it commits, so the file is what survives).
#include "match/kept_match.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/autoplay_bot.h"
#include "audio/sound_manager.h"
#include "engine/audio/audio_players.h"
#include "engine/platform/platform.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "scene/play_scene.h"
#include "screens/ui_manager.h"
#include "services/ad_card.h"
#include "services/ad_service.h"
#include "services/local_game_services.h"
#include "vocabulary/saved_keys.h"
#include "vocabulary/utils.h"

namespace {

namespace fs = std::filesystem;
using Ferrowind::Glimra::KeptMatch;
using Ferrowind::Glimra::KeptObject;
using Ferrowind::Glimra::Utils;
namespace kept = Ferrowind::Glimra::kept_match_store;

constexpr float kFrame = 1.0f / 60.0f;

/// One start of the game on a saves file, played by the bot through the screens.
struct GameRun {
    GameRun(const fs::path& file, std::uint64_t seed, int maxTurns = 0) {
        engine::platform::Reset();
        services::LocalGameServices::Instance().Shutdown();
        services::AdService::Instance().ResetForTests();
        store = engine::PreferenceStore::Open(file.string());
        engine::SetPrefs(store.get());
        world = std::make_unique<engine::World>(seed);
        scene = scene::BuildPlayScene(*world);
        bot = std::make_unique<app::AutoplayBot>(scene, maxTurns);
    }
    ~GameRun() {
        bot.reset();
        world.reset();
        engine::SetPrefs(nullptr);
    }
    void Frame() {
        if (bot && !bot->Finished()) bot->BeforeFrame();
        world->RunFrame(kFrame);
    }
    /// Frames until `done` holds; false after an hour of game time.
    template <class F>
    bool Until(F done) {
        for (int f = 0; f < 60 * 3600; ++f) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    Ferrowind::Glimra::GameManager& gm() const { return *scene.gameManager; }
    UIManager& ui() const { return *scene.uiManager; }
    bool Shown(const engine::GameObject* o) const { return o != nullptr && o->activeInHierarchy(); }
    bool ContinueOffered() const { return Shown(&ui().buttons.continueMatch->gameObject()); }
    /// Taps a button where a player would.
    void Tap(engine::UIButton* b) {
        ASSERT_TRUE(b != nullptr && b->isActiveAndEnabled());
        const engine::Rect r = b->CanvasRect();
        const engine::Vec2 p{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        world->input().QueuePress(p);
        world->RunFrame(kFrame);
        world->input().QueueRelease(p);
        world->RunFrame(kFrame);
    }

    /// The interstitial a pause shows, closed as soon as it lets itself be.
    void CloseAd() {
        services::AdCard* card = nullptr;
        for (auto* r : world->roots()) {
            if ((card = r->GetComponentInChildren<services::AdCard>()) != nullptr) break;
        }
        ASSERT_TRUE(card != nullptr && card->IsPresenting());
        ASSERT_TRUE(Until([&] { return card->canClose(); }));
        Tap(card->closeButton);
    }

    std::unique_ptr<engine::PreferenceStore> store;
    std::unique_ptr<engine::World> world;
    scene::PlayScene scene;
    std::unique_ptr<app::AutoplayBot> bot;
};

class KeptMatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("plinkstone_kept_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path File(const std::string& name) const { return dir / name; }
    /// What a kill at this moment leaves on the disk.
    fs::path KillCopy(const fs::path& file, const std::string& name) const {
        fs::copy_file(file, File(name), fs::copy_options::overwrite_existing);
        // Commits since the last checkpoint are in the write-ahead log beside the file.
        const fs::path log = file.string() + "-wal", copy = File(name).string() + "-wal";
        fs::remove(copy);
        if (fs::exists(log)) fs::copy_file(log, copy);
        return File(name);
    }
    /// A saves file holding the match of `seed` kept at the start of turn `turn`.
    fs::path KeptAt(std::uint64_t seed, int turn, const std::string& name) {
        const fs::path file = File(name);
        GameRun run(file, seed, turn - 1);
        EXPECT_TRUE(run.Until([&] { return run.bot->Finished(); }));
        EXPECT_EQ(run.gm().keptTurn(), turn - 1 > 0 ? turn - 1 : 0);
        // Played on to the kept turn start itself: the bot stopped as that turn change began.
        EXPECT_TRUE(run.Until([&] { return run.gm().keptTurn() == turn; }));
        run.store->Flush();
        return file;
    }

    fs::path dir;
};

TEST_F(KeptMatchTest, ACoinPaidMidVolleyIsNotPaidAgainWhenTheKilledTurnIsPlayedAgain) {
    int checked = 0;
    for (std::uint64_t seed = 1; seed <= 12 && checked < 2; ++seed) {
        SCOPED_TRACE(seed);
        const fs::path file = File("seed" + std::to_string(seed) + ".sqlite");
        fs::path killed;
        int turn = 0, paidAtKill = 0, paidAtTurnEnd = 0;
        {
            GameRun run(file, seed, 30);
            int before = 0;
            const bool paid = run.Until([&] {
                if (run.bot->Finished()) return true;
                // A coin paid in the volley of the kept turn: kill right after its commit.
                const int now = Utils::GetCoins();
                const bool inVolley = run.gm().keptTurn() == run.gm().nTurn && !run.gm().isLost;
                if (now > before && inVolley) return true;
                before = now;
                return false;
            });
            if (!paid || run.bot->Finished()) continue;
            turn = run.gm().nTurn;
            paidAtKill = Utils::GetCoins();
            killed = KillCopy(file, "killed.sqlite");
            ASSERT_TRUE(
                run.Until([&] { return run.gm().nTurn == turn + 1 || run.bot->Finished(); }));
            paidAtTurnEnd = Utils::GetCoins();
        }
        GameRun again(killed, seed, 30);
        EXPECT_EQ(Utils::GetCoins(), paidAtKill);
        ASSERT_TRUE(again.Until([&] { return again.gm().nTurn == turn; }));  // resumed
        ASSERT_TRUE(
            again.Until([&] { return again.gm().nTurn == turn + 1 || again.bot->Finished(); }));
        // The same aim on the same board: what the uninterrupted turn paid, and not a coin more.
        EXPECT_EQ(Utils::GetCoins(), paidAtTurnEnd);
        ++checked;
    }
    EXPECT_EQ(checked, 2) << "too few seeds collect a coin in the first turns";
}

TEST_F(KeptMatchTest, TheTitleCardOffersTheKeptTurnAndResumingRebuildsTheBoardAsKept) {
    const fs::path file = KeptAt(4, 6, "saves.sqlite");
    GameRun run(file, 99);  // another seed: everything that follows comes from the kept match
    run.Frame();
    ASSERT_TRUE(run.ContinueOffered());
    EXPECT_EQ(run.ui().continueMatchTurn->text, "Turn 6");
    EXPECT_TRUE(run.Shown(&run.ui().buttons.play->gameObject()));
    const KeptMatch kept = *kept::Load(*run.store, {7, run.gm().fieldRows, 5}).match;

    run.bot.reset();
    run.Tap(run.ui().buttons.continueMatch);
    run.world->RunFrame(kFrame);
    EXPECT_FALSE(run.Shown(run.ui().titlecard));
    EXPECT_TRUE(run.Shown(run.ui().hud));
    EXPECT_EQ(run.ui().hudCurrentScore->text, "6");
    EXPECT_EQ(run.gm().nTurn, 6);
    EXPECT_TRUE(Ferrowind::Glimra::SoundManager::instance->bgMusicSource->isPlaying());
    // The launcher stands where it stood, with its stock, waiting for the shot.
    EXPECT_EQ(run.scene.player->balls.size(), static_cast<std::size_t>(kept.stock));
    EXPECT_EQ(run.scene.player->transform().position().x, kept.launcherX);
    EXPECT_TRUE(run.scene.player->gameObject().activeInHierarchy());
    // Every piece where it was, with its number, in the same order.
    ASSERT_EQ(run.gm().cells.size(), kept.objects.size());
    const KeptMatch again = run.gm().CaptureMatch();
    for (std::size_t i = 0; i < kept.objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again.objects[i].kind, kept.objects[i].kind);
        EXPECT_EQ(again.objects[i].shape, kept.objects[i].shape);
        EXPECT_EQ(again.objects[i].column, kept.objects[i].column);
        EXPECT_EQ(again.objects[i].row, kept.objects[i].row);
        EXPECT_EQ(again.objects[i].number, kept.objects[i].number);
        EXPECT_FLOAT_EQ(again.objects[i].y, kept.objects[i].y);
    }
    EXPECT_EQ(again.rng.state, kept.rng.state);
}

TEST_F(KeptMatchTest, PlayAndAGameOverDiscardTheKeptMatchButLeavingForTheTitleCardKeepsIt) {
    {  // Play: a new match, and the kept one is gone from the disk too.
        const fs::path file = KeptAt(4, 5, "play.sqlite");
        {
            GameRun run(file, 4);
            run.bot.reset();
            run.Frame();
            run.Tap(run.ui().buttons.play);
            EXPECT_EQ(run.gm().nTurn, 1);
            EXPECT_FALSE(kept::Exists(*run.store));
        }
        auto reopened = engine::PreferenceStore::Open(file.string());
        EXPECT_FALSE(kept::Exists(*reopened));
    }
    {  // A lost match: the bot declines the offer and the game-over screen comes up.
        const fs::path file = KeptAt(4, 3, "lost.sqlite");
        GameRun run(file, 4);
        ASSERT_TRUE(run.Until([&] { return run.Shown(run.ui().gameOver); }));
        EXPECT_FALSE(kept::Exists(*run.store));
        run.Tap(run.ui().buttons.mainMenu);
        EXPECT_FALSE(run.ContinueOffered());
    }
    {  // Pause, main menu: the match stays on offer from its last turn start.
        const fs::path file = KeptAt(4, 4, "left.sqlite");
        GameRun run(file, 4);
        ASSERT_TRUE(run.Until([&] { return run.gm().nTurn == 5 && run.gm().keptTurn() == 5; }));
        run.bot.reset();
        run.Tap(run.ui().buttons.pause);
        run.CloseAd();
        run.Tap(run.ui().buttons.pauseMainMenu);
        ASSERT_TRUE(run.Shown(run.ui().titlecard));
        EXPECT_TRUE(run.ContinueOffered());
        EXPECT_EQ(run.ui().continueMatchTurn->text, "Turn 5");
    }
}

TEST_F(KeptMatchTest, AContinueOfferPendingAtAKillComesBackAfterTheTurnBeforeTheLossIsPlayedAgain) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const fs::path file = File("offer" + std::to_string(seed) + ".sqlite");
        fs::path killed;
        int lossTurn = 0, continues = 0;
        {
            GameRun run(file, seed);
            ASSERT_TRUE(run.Until([&] { return run.Shown(run.ui().continueMenu); }));
            lossTurn = run.gm().nTurn;
            continues = run.gm().continueCount;
            if (lossTurn < 3) continue;  // a match lost before it was ever kept
            killed = KillCopy(file, "killed.sqlite");
        }
        GameRun again(killed, seed);
        ASSERT_TRUE(again.Until([&] {
            return again.gm().keptTurn() > 0 && again.gm().nTurn > 0 &&
                   again.scene.player->gameObject().activeInHierarchy();
        }));
        // The match plays on from the turn start before the loss, the offer not yet made...
        EXPECT_EQ(again.gm().nTurn, lossTurn - 1);
        EXPECT_EQ(again.gm().continueCount, continues - 1);
        EXPECT_FALSE(again.Shown(again.ui().continueMenu));
        // ...and the same volley brings the same loss and the same offer back.
        ASSERT_TRUE(again.Until([&] { return again.Shown(again.ui().continueMenu); }));
        EXPECT_EQ(again.gm().nTurn, lossTurn);
        EXPECT_EQ(again.gm().continueCount, continues);
        return;
    }
    FAIL() << "no seed lost a match after its first turns";
}

TEST_F(KeptMatchTest, AContinuePaidForIsKeptSoAKillAfterItDoesNotBringTheLossBack) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const fs::path file = File("paid" + std::to_string(seed) + ".sqlite");
        fs::path killed;
        int lossTurn = 0, paidFrom = 0;
        {
            GameRun run(file, seed);
            run.store->SetInt(Utils::PLAYER_PREFS_COIN, 100);
            ASSERT_TRUE(run.Until([&] { return run.Shown(run.ui().continueMenu); }));
            lossTurn = run.gm().nTurn;
            if (lossTurn < 3) continue;
            run.bot.reset();  // the player pays instead of declining, after a second's thought
            for (int f = 0; f < 60; ++f) run.Frame();
            ASSERT_TRUE(run.Shown(run.ui().continueMenu));
            paidFrom = Utils::GetCoins();
            run.Tap(run.ui().buttons.continueStars);
            ASSERT_FALSE(run.Shown(run.ui().continueMenu));
            ASSERT_TRUE(run.Until([&] { return run.gm().keptTurn() == lossTurn; }));
            killed = KillCopy(file, "killed.sqlite");
        }
        GameRun again(killed, seed);
        EXPECT_EQ(Utils::GetCoins(), paidFrom - 100);
        again.bot.reset();
        again.Frame();
        again.Tap(again.ui().buttons.continueMatch);
        again.Frame();
        // The turn of the loss, its three lowest rows gone, the continue counted: nothing to pay
        // again.
        EXPECT_EQ(again.gm().nTurn, lossTurn);
        EXPECT_EQ(again.gm().continueCount, 1);
        EXPECT_FALSE(again.Shown(again.ui().continueMenu));
        for (int f = 0; f < 30; ++f) again.Frame();  // the board stands clear of the launcher
        EXPECT_FALSE(again.Shown(again.ui().continueMenu));
        return;
    }
    FAIL() << "no seed lost a match after its first turns";
}

struct Damage {
    const char* name;
    void (*apply)(engine::PreferenceStore& store, KeptMatch& match);  // match re-saved when changed
    bool resave;
};

void FirstOf(KeptMatch& m, KeptObject::Kind kind, void (*change)(KeptObject&)) {
    for (KeptObject& o : m.objects) {
        if (o.kind == kind) return change(o);
    }
    ADD_FAILURE() << "the kept board has no such piece";
}

TEST_F(KeptMatchTest, AKeptMatchOfAnotherVersionOrThatFailsItsChecksIsSetAsideAndNothingElse) {
    const Damage cases[] = {
        {"another format version",
         [](engine::PreferenceStore& s, KeptMatch&) { s.SetInt("KeptMatch.Version", 2); }, false},
        {"a value changed behind its checksum",
         [](engine::PreferenceStore& s, KeptMatch&) { s.SetInt("KeptMatch.Turn", 40); }, false},
        {"a value missing",
         [](engine::PreferenceStore& s, KeptMatch&) { s.DeleteKey("KeptMatch.0.Number"); }, false},
        {"a piece outside the grid",
         [](engine::PreferenceStore&, KeptMatch& m) { m.objects[0].column = 7; }, true},
        {"a piece below the launcher",
         [](engine::PreferenceStore&, KeptMatch& m) { m.objects[0].row = -40; }, true},
        {"a negative brick number",
         [](engine::PreferenceStore&, KeptMatch& m) {
             FirstOf(m, KeptObject::Kind::Brick, [](KeptObject& o) { o.number = -3; });
         },
         true},
        {"a launcher without balls", [](engine::PreferenceStore&, KeptMatch& m) { m.stock = 0; },
         true},
        {"an unknown kind",
         [](engine::PreferenceStore&, KeptMatch& m) {
             m.objects[0].kind = static_cast<KeptObject::Kind>(7);
         },
         true},
        {"an unknown destroyer kind",
         [](engine::PreferenceStore&, KeptMatch& m) {
             m.objects[0].kind = KeptObject::Kind::Destroyer;
             m.objects[0].shape = 5;
         },
         true},
    };
    const fs::path good = KeptAt(4, 6, "good.sqlite");
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = KillCopy(good, "damaged.sqlite");
        int coins = 0, best = 0, colour = 0;
        {
            auto store = engine::PreferenceStore::Open(file.string());
            store->SetInt(Utils::PLAYER_PREFS_COIN, 250);
            store->SetInt(Utils::PLAYER_PREFS_BEST_SCORE, 31);
            store->SetInt(Ferrowind::Glimra::SavedKeys::SELECTED_INDEX, 2);
            KeptMatch m = *kept::Load(*store, {7, 64, 5}).match;
            c.apply(*store, m);
            if (c.resave) kept::Save(*store, m);
            store->Flush();
            coins = 250, best = 31, colour = 2;
        }
        ::testing::internal::CaptureStderr();
        GameRun run(file, 4);
        run.Frame();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("kept match cannot be resumed"), std::string::npos) << err;
        EXPECT_FALSE(run.ContinueOffered());
        EXPECT_FALSE(kept::Exists(*run.store));
        EXPECT_EQ(Utils::GetCoins(), coins);
        EXPECT_EQ(Utils::GetBestScore(), best);
        EXPECT_EQ(run.store->GetInt(Ferrowind::Glimra::SavedKeys::SELECTED_INDEX, 0), colour);
    }
}

}  // namespace
