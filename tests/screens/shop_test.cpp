// The ball shop on the play scene: the first visit, buying with enough and too few stars,
// choosing an owned colour, the HUD's coins, and what survives a restart.
#include "screens/shop.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "engine/audio/audio_players.h"
#include "engine/prefs/preference_store.h"
#include "match/game_manager.h"
#include "scene/ball_colors.h"
#include "screens/ball_product.h"
#include "screens/toast.h"
#include "tests/services/scene_fixture.h"
#include "tests/support/faulty_vfs.h"
#include "vocabulary/saved_keys.h"
#include "vocabulary/utils.h"

namespace {

using Ferrowind::Glimra::GameManager;
using Ferrowind::Glimra::SoundManager;
using Ferrowind::Glimra::Utils;
namespace SavedKeys = Ferrowind::Glimra::SavedKeys;

/// The tap target of entry `i`: the button the entry's content sits in.
engine::UIButton* EntryButton(Shop& shop, int i) {
    engine::GameObject* content = &shop.ballProducts[static_cast<std::size_t>(i)]->gameObject();
    return content->parent()->GetComponent<engine::UIButton>();
}

bool LooksLocked(const BallProduct& p) {
    return p.isLocked && p.lockedGamObject->activeSelf() && !p.unlockedGamObject->activeSelf();
}
bool LooksUnlocked(const BallProduct& p) {
    return !p.isLocked && !p.lockedGamObject->activeSelf() && p.unlockedGamObject->activeSelf();
}

class ShopTest : public atest::SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        colourChanges = UIManager::ChangeBallColor.Add([this] { ++changes; });
    }
    void TearDown() override {
        UIManager::ChangeBallColor.Remove(colourChanges);
        SceneTest::TearDown();
    }

    /// From the title card, as a player opens it.
    Shop& OpenShop() {
        Click(ui().buttons.shop);
        EXPECT_TRUE(ui().shop->activeInHierarchy());
        EXPECT_NE(Shop::instance, nullptr);
        return *Shop::instance;
    }
    std::uint64_t Clicks() { return SoundManager::instance->sfxMusicSource->oneShotCount(); }
    const std::string& LastToast() { return Toast::instance->message; }

    engine::ListenerId colourChanges = 0;
    int changes = 0;
};

TEST_F(ShopTest, AFreshInstallOwnsAndUsesTheFirstColourOnly) {
    Shop& shop = OpenShop();
    ASSERT_EQ(shop.ballProducts.size(), scene::kBallColorCount);
    EXPECT_EQ(prefs->GetInt(SavedKeys::BallUnlockedKey(0), 0), 1);
    EXPECT_EQ(shop.coinsCountText->text, "0");
    for (std::size_t i = 0; i < shop.ballProducts.size(); ++i) {
        SCOPED_TRACE(i);
        const BallProduct& p = *shop.ballProducts[i];
        EXPECT_EQ(p.ball->color, scene::kBallColors[i]);
        EXPECT_EQ(i == 0 ? LooksUnlocked(p) : LooksLocked(p), true);
        EXPECT_EQ(p.toggle->isOn, i == 0);
        EXPECT_EQ(p.selectedMark->activeSelf(), i == 0);
    }
}

struct PriceCase {
    int coins;
    bool bought;
};
class ShopPriceTest : public ShopTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ShopPriceTest, BuyingNeedsTheFullPrice) {
    const PriceCase c = GetParam();
    Utils::AddCoins(c.coins);
    Shop& shop = OpenShop();
    EXPECT_EQ(shop.coinsCountText->text, std::to_string(c.coins));
    const auto clicks = Clicks();
    Click(EntryButton(shop, 3));
    EXPECT_EQ(Clicks(), clicks + 1);
    const BallProduct& p = *shop.ballProducts[3];
    if (c.bought) {
        EXPECT_TRUE(LooksUnlocked(p));
        EXPECT_EQ(Utils::GetCoins(), c.coins - 400);
        EXPECT_EQ(shop.availableAmount, c.coins - 400);
        EXPECT_EQ(shop.coinsCountText->text, std::to_string(c.coins - 400));
        EXPECT_EQ(prefs->GetInt(SavedKeys::BallUnlockedKey(3), 0), 1);
        EXPECT_EQ(prefs->GetInt(SavedKeys::SELECTED_INDEX, -1), 3);
        EXPECT_EQ(Ferrowind::Glimra::chosenBallColor, 3);
        EXPECT_EQ(LastToast(), "Congrats! Ball is unlocked");
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(p.selectedMark->activeSelf());
        EXPECT_FALSE(shop.ballProducts[0]->selectedMark->activeSelf());
    } else {
        EXPECT_TRUE(LooksLocked(p));
        EXPECT_EQ(Utils::GetCoins(), c.coins);
        EXPECT_FALSE(prefs->HasKey(SavedKeys::BallUnlockedKey(3)));
        EXPECT_FALSE(prefs->HasKey(SavedKeys::SELECTED_INDEX));
        EXPECT_EQ(Ferrowind::Glimra::chosenBallColor, 0);
        EXPECT_EQ(LastToast(), "You don't have enought stars!");
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(p.selectedMark->activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Stars, ShopPriceTest,
                         ::testing::Values(PriceCase{400, true}, PriceCase{399, false},
                                           PriceCase{1000, true}, PriceCase{0, false}),
                         [](const ::testing::TestParamInfo<PriceCase>& i) {
                             return "With" + std::to_string(i.param.coins) + "Stars";
                         });

TEST_F(ShopTest, ChoosingAnOwnedColourIsFreeAndAlwaysAnnounced) {
    Utils::AddCoins(400);
    Shop& shop = OpenShop();
    Click(EntryButton(shop, 5));  // bought: 0 stars left
    Toast::instance->RemoveAllToast();
    changes = 0;

    Click(EntryButton(shop, 0));
    EXPECT_EQ(Ferrowind::Glimra::chosenBallColor, 0);
    EXPECT_EQ(prefs->GetInt(SavedKeys::SELECTED_INDEX, -1), 0);
    EXPECT_EQ(Utils::GetCoins(), 0);
    EXPECT_EQ(LastToast(), "");
    EXPECT_EQ(changes, 1);
    const auto clicks = Clicks();
    Click(EntryButton(shop, 0));  // the one already in use: stored and announced again
    EXPECT_EQ(prefs->GetInt(SavedKeys::SELECTED_INDEX, -1), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_TRUE(shop.ballProducts[0]->selectedMark->activeSelf());
    EXPECT_FALSE(shop.ballProducts[5]->selectedMark->activeSelf());
}

TEST_F(ShopTest, TheHudCoinsChangeOnlyDuringAMatch) {
    Utils::AddCoins(900);
    Shop& shop = OpenShop();
    const std::string before = ui().hudCoins->text;
    Click(EntryButton(shop, 1));
    EXPECT_EQ(Utils::GetCoins(), 500);
    EXPECT_EQ(ui().hudCoins->text, before);  // no match running

    ui().gameState = UIManager::GameState::playing;  // as when opened from a continue offer
    Click(EntryButton(shop, 2));
    EXPECT_EQ(ui().hudCoins->text, "100");
}

TEST_F(ShopTest, ShownAgainItRereadsTheStars) {
    Shop& shop = OpenShop();
    Click(ui().buttons.shopBack);
    Utils::AddCoins(250);  // earned elsewhere
    Click(ui().buttons.shop);
    EXPECT_EQ(shop.availableAmount, 250);
    EXPECT_EQ(shop.coinsCountText->text, "250");
}

// The unlock and the choice are written to disk with the purchase, as the stars are: a run
// that ends without a clean exit keeps what was paid for.
TEST(ShopRestartTest, AnUnlockAndTheChoiceSurviveAnUncleanExit) {
    atest::TempFolder folder;
    atest::FreshProcess(folder.path);
    const std::string store = folder.path + "prefs.db";
    {
        auto prefs = engine::PreferenceStore::Open(store);
        engine::SetPrefs(prefs.get());
        engine::World world(3);
        scene::PlayScene s = scene::BuildPlayScene(world);
        world.RunFrame(1.0f / 60.0f);
        Utils::AddCoins(500);
        s.uiManager->DisplayShop(true);
        world.RunFrame(1.0f / 60.0f);
        Shop::instance->BuyBall(6);
        engine::SetPrefs(nullptr);
    }  // no Flush: the process died
    auto prefs = engine::PreferenceStore::Open(store);
    engine::SetPrefs(prefs.get());
    EXPECT_EQ(Utils::GetCoins(), 100);
    EXPECT_EQ(prefs->GetInt(SavedKeys::BallUnlockedKey(6), 0), 1);
    EXPECT_EQ(prefs->GetInt(SavedKeys::SELECTED_INDEX, 0), 6);
    {
        engine::World world(3);
        scene::PlayScene s = scene::BuildPlayScene(world);
        world.RunFrame(1.0f / 60.0f);
        EXPECT_EQ(Ferrowind::Glimra::chosenBallColor,
                  6);  // the launcher starts in the bought colour
        s.uiManager->DisplayShop(true);
        world.RunFrame(1.0f / 60.0f);
        EXPECT_FALSE(Shop::instance->ballProducts[6]->isLocked);
        EXPECT_TRUE(Shop::instance->ballProducts[6]->selectedMark->activeSelf());
    }
    engine::SetPrefs(nullptr);
    services::LocalGameServices::Instance().Shutdown();
    engine::platform::Reset();
}

// A purchase is one commit: killed at any file change on its way to the disk, the game
// restarts either before it (stars kept, colour locked) or after it (stars spent, colour
// owned and chosen), never in between.
TEST(ShopRestartTest, APurchaseKilledAtAnyFileChangeIsWholeOrAbsent) {
    int finished = 0;
    for (int kill = 1; kill <= 60 && finished == 0; ++kill) {
        SCOPED_TRACE("killed before file change " + std::to_string(kill));
        atest::TempFolder folder;
        const std::string store = folder.path + "prefs.db";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            atest::FreshProcess(folder.path);
            faultvfs::Install();
            auto prefs = engine::PreferenceStore::Open(store);
            engine::SetPrefs(prefs.get());
            engine::World world(3);
            scene::PlayScene s = scene::BuildPlayScene(world);
            world.RunFrame(1.0f / 60.0f);
            Utils::AddCoins(500);
            s.uiManager->DisplayShop(true);
            world.RunFrame(1.0f / 60.0f);
            faultvfs::plan().changes = 0;
            faultvfs::plan().exitBeforeChange = kill;
            Shop::instance->BuyBall(6);
            _exit(3);  // the purchase ran to its end before the kill
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3) finished = kill;

        auto prefs = engine::PreferenceStore::Open(store);
        const int coins = prefs->GetInt(Utils::PLAYER_PREFS_COIN, 0);
        const bool owned = prefs->GetInt(SavedKeys::BallUnlockedKey(6), 0) == 1;
        const int chosen = prefs->GetInt(SavedKeys::SELECTED_INDEX, 0);
        const bool before = coins == 500 && !owned && chosen == 0;
        const bool after = coins == 100 && owned && chosen == 6;
        EXPECT_TRUE(before || after)
            << "stars " << coins << ", owned " << owned << ", chosen " << chosen;
    }
    EXPECT_GT(finished, 1) << "the purchase never reached the disk, or was never interrupted";
}

// Choosing a colour already owned only writes the choice to the store: it reaches the disk
// with the store's next flush (here the stars of a finished match), not by itself.
TEST(ShopRestartTest, AFreeChoiceReachesTheDiskWithTheNextFlush) {
    atest::TempFolder folder;
    atest::FreshProcess(folder.path);
    const std::string store = folder.path + "prefs.db";
    {
        auto prefs = engine::PreferenceStore::Open(store);
        engine::SetPrefs(prefs.get());
        prefs->SetInt(SavedKeys::BallUnlockedKey(4), 1);
        prefs->Flush();
        engine::World world(3);
        scene::PlayScene s = scene::BuildPlayScene(world);
        world.RunFrame(1.0f / 60.0f);
        s.uiManager->DisplayShop(true);
        world.RunFrame(1.0f / 60.0f);
        Shop::instance->BuyBall(4);
        EXPECT_EQ(prefs->GetInt(SavedKeys::SELECTED_INDEX, 0), 4);
        EXPECT_EQ(Ferrowind::Glimra::chosenBallColor, 4);
        {
            auto onDisk = engine::PreferenceStore::Open(store);
            EXPECT_EQ(onDisk->GetInt(SavedKeys::SELECTED_INDEX, 0), 0);
        }
        Utils::AddCoins(10);  // flushes the store
        engine::SetPrefs(nullptr);
    }
    auto prefs = engine::PreferenceStore::Open(store);
    EXPECT_EQ(prefs->GetInt(SavedKeys::SELECTED_INDEX, 0), 4);
    EXPECT_EQ(prefs->GetInt(Utils::PLAYER_PREFS_COIN, 0), 10);
    services::LocalGameServices::Instance().Shutdown();
    engine::platform::Reset();
}

}  // namespace

namespace {

// What the shop shows above the toast keeps clear of it, so a message never runs into the
// captions under the video button.
TEST_F(ShopTest, TheShopsTextsAndButtonsStayClearAboveTheToast) {
    constexpr float kAir = 24.0f;
    OpenShop();
    ASSERT_NE(Toast::instance, nullptr);
    Toast::instance->ShowMessage("You don't have enought stars!", 3.0f);
    Seconds(1.0f);  // risen into place
    const engine::Rect toast = Toast::instance->backgroundTransform->CanvasRect();
    std::vector<engine::UIElement*> parts;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
        for (const auto& c : o.components()) {
            auto* e = dynamic_cast<engine::UIElement*>(c.get());
            if (e != nullptr && (dynamic_cast<engine::UIText*>(e) != nullptr ||
                                 dynamic_cast<engine::UIButton*>(e) != nullptr)) {
                parts.push_back(e);
            }
        }
        for (auto* child : o.children()) walk(*child);
    };
    walk(*ui().shop);
    int above = 0;
    for (engine::UIElement* e : parts) {
        const engine::Rect r = e->CanvasRect();
        if (r.y >= toast.yMax()) continue;  // the Back button, below the toast
        ++above;
        EXPECT_LE(r.yMax() + kAir, toast.y) << e->gameObject().name();
    }
    EXPECT_GT(above, 10);
}

}  // namespace
