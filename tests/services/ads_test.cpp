// The local advertising service, its video card, and the rewarded-video buttons of the shop
// and the continue offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene_renderer.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "scene/services_scene.h"
#include "screens/shop.h"
#include "screens/toast.h"
#include "services/ad_service.h"
#include "services/rewarded_ad_button.h"
#include "tests/services/scene_fixture.h"
#include "vocabulary/utils.h"

namespace {

using Ferrowind::Glimra::Utils;
using services::AdService;
using services::ShowResult;

/// Writes down every notification.
struct Recorder : services::IAdsListener {
    // Placement and result in order of arrival, so a test can check the last outcome as well as
    // the number of them.
    std::vector<std::pair<std::string, ShowResult>> finished;
    std::vector<std::string> started;
    int errors = 0;
    // Called from inside the notification, after the result is stored, so a test can change the
    // service's listeners while it is still telling them.
    std::function<void()> onFinish;
    void OnAdsReady(const std::string&) override {}
    void OnAdsDidError(const std::string&) override { ++errors; }
    void OnAdsDidStart(const std::string& p) override { started.push_back(p); }
    void OnAdsDidFinish(const std::string& p, ShowResult r) override {
        finished.emplace_back(p, r);
        if (onFinish) onFinish();
    }
};

/// Shows nothing; the test ends the video.
struct FakeCard : services::IAdPresenter {
    bool presenting = false;
    std::string placement;
    void Present(const std::string& p, bool) override {
        presenting = true;
        placement = p;
    }
    bool IsPresenting() const override { return presenting; }
    // presenting is cleared before Finish is called, so anything that runs during the notification
    // already finds the card free.
    void End(ShowResult r) {
        presenting = false;
        AdService::Instance().Finish(placement, r);
    }
};

class AdServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The service is one object for the whole process, so whatever an earlier test left in it
        // is wiped before this test's card and recorder go in.
        ads.ResetForTests();
        ads.SetPresenter(&card);
        ads.AddListener(&rec);
    }
    void TearDown() override {
        // The service outlives the fixture and would otherwise keep pointing at a card that is
        // destroyed with it.
        ads.ClearPresenter(&card);
        ads.ResetForTests();
    }
    AdService& ads = AdService::Instance();
    FakeCard card;
    Recorder rec;
};

TEST_F(AdServiceTest, NothingIsReadyBeforeInitialisingAndAShowThenFails) {
    EXPECT_FALSE(ads.IsInitialized());
    EXPECT_FALSE(ads.IsReady(AdService::kRewardedPlacement));
    // A show that cannot happen still ends with a Failed result as well as an error, so a caller
    // waiting for the finish is not left waiting.
    ads.Show(AdService::kInterstitialPlacement);
    EXPECT_FALSE(card.presenting);
    ASSERT_EQ(rec.finished.size(), 1u);
    EXPECT_EQ(rec.finished[0], std::make_pair(std::string("video"), ShowResult::Failed));
    EXPECT_EQ(rec.errors, 1);
}

TEST_F(AdServiceTest, InitialisesOncePerProcess) {
    ads.Initialize("first-id", false);
    // Ignored, because the service is already initialised: the game id stays the first one and
    // readiness does not change.
    ads.Initialize("second-id", false);
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_EQ(ads.gameIdForTests(), "first-id");
    EXPECT_TRUE(ads.IsReady(AdService::kRewardedPlacement));
    EXPECT_TRUE(ads.IsReady(AdService::kInterstitialPlacement));
    EXPECT_FALSE(ads.IsReady("banner"));  // not a placement of this game
}

TEST_F(AdServiceTest, AShowStartsThenFinishesWithTheCardsResult) {
    ads.Initialize("id", false);
    ads.Show(AdService::kRewardedPlacement);
    EXPECT_EQ(rec.started, std::vector<std::string>{"rewardedVideo"});
    EXPECT_TRUE(ads.IsShowing());
    // Readiness covers more than stock: while one video is up the service reports none ready, and
    // a button that asks first will not start a second.
    EXPECT_FALSE(ads.IsReady(AdService::kRewardedPlacement));  // one video at a time
    card.End(ShowResult::Skipped);
    ASSERT_EQ(rec.finished.size(), 1u);
    EXPECT_EQ(rec.finished[0].second, ShowResult::Skipped);
    EXPECT_FALSE(ads.IsShowing());
    // An unknown name fails at once even though the service is initialised, and the result carries
    // the name that was asked for.
    ads.Show("banner");
    EXPECT_EQ(rec.finished.back(), std::make_pair(std::string("banner"), ShowResult::Failed));
}

TEST_F(AdServiceTest, AListenerRemovedWhileBeingToldIsNotToldAfterwards) {
    ads.Initialize("id", false);
    Recorder second;
    ads.AddListener(&second);
    // rec was added before second, so it is told first and removes second in the middle of the
    // round. The service must cope with its list changing while it goes through it, and must skip
    // the listener that has just left.
    rec.onFinish = [&] { ads.RemoveListener(&second); };  // e.g. its screen is hidden
    ads.Show(AdService::kRewardedPlacement);
    card.End(ShowResult::Finished);
    EXPECT_EQ(rec.finished.size(), 1u);
    EXPECT_TRUE(second.finished.empty());
    ads.AddListener(&rec);  // a second registration is the same listener
    ads.Show(AdService::kRewardedPlacement);
    card.End(ShowResult::Finished);
    // 2 and not 3: had the second registration counted, rec would have been told twice about this
    // video.
    EXPECT_EQ(rec.finished.size(), 2u);
}

// --- on the play scene ---

class AdSceneTest : public atest::SceneTest {
  protected:
    void SetUp() override {
        // The base builds the scene that ui() reads, so it must run first.
        SceneTest::SetUp();
        AdService::Instance().AddListener(&rec);
        continueId = ui().ContinueClicked.Add([this] { ++continues; });
    }
    void TearDown() override {
        // The service outlives the scene and rec dies with the fixture, so the recorder and the
        // handler are withdrawn before the base takes the scene down.
        AdService::Instance().RemoveListener(&rec);
        ui().ContinueClicked.Remove(continueId);
        SceneTest::TearDown();
    }
    /// Real frames until the card lets the player close it, then the close button.
    void WatchFor(float seconds) {
        services::AdCard& card = Card();
        ASSERT_TRUE(card.IsPresenting());
        // The player watches at least this long, and then as much longer as the card insists on.
        // WatchFor(0) therefore leaves at the first moment allowed. A failed ASSERT in here ends
        // this helper only, not the test that called it.
        Seconds(seconds);
        ASSERT_TRUE(RunUntil([&] { return card.canClose(); }, 10.0f));
        Click(card.closeButton);
        EXPECT_FALSE(card.IsPresenting());
    }
    RewardedAdButton* ButtonUnder(engine::GameObject* screen) {
        // Gives null when the screen has no such button, so callers assert on the result before
        // using it.
        return screen->GetComponentInChildren<RewardedAdButton>();
    }

    Recorder rec;
    int continues = 0;
    engine::ListenerId continueId = 0;
};

TEST_F(AdSceneTest, TheCardsCloseIsAComfortableThumbTargetOnAPhone) {
    // The canvas is 720 units across a phone 390 pt wide; touch targets want 44-48 pt.
    const engine::Rect r = Card().closeButton->CanvasRect();
    // About 0.54 pt for each unit, so 48 pt asks for a button of at least 89 units a side.
    constexpr float kPointsPerUnit = 390.0f / 720.0f;
    EXPECT_GE(r.height * kPointsPerUnit, 48.0f);
    EXPECT_GE(r.width * kPointsPerUnit, 48.0f);
    EXPECT_LE(r.x + r.width, 720.0f);  // whole on screen
}

TEST_F(AdSceneTest, TheInterstitialClosesOnlyAfterAFewSecondsEvenWhilePaused) {
    services::AdCard& card = Card();
    world.time().timeScale = 0.0f;  // the pause command shows it with the game stopped
    AdService::Instance().Show(AdService::kInterstitialPlacement);
    Frames(1);
    ASSERT_TRUE(card.IsPresenting());
    EXPECT_FALSE(card.closeButton->gameObject().activeSelf());
    card.Close();  // too early: ignored
    EXPECT_TRUE(card.IsPresenting());
    // The card counts time that game time does not govern: timeScale is 0 here and the wait must
    // still bring the close button. If it used game time, a player who paused could never leave
    // the card.
    Seconds(card.interstitialCloseAfter + 0.1f);
    ASSERT_TRUE(card.canClose());
    Click(card.closeButton);
    ASSERT_EQ(rec.finished.size(), 1u);
    // It was closed after interstitialCloseAfter but before interstitialSeconds had passed, so the
    // result is Skipped; the second run below stays for the whole length and gets Finished.
    EXPECT_EQ(rec.finished[0], std::make_pair(std::string("video"), ShowResult::Skipped));

    AdService::Instance().Show(AdService::kInterstitialPlacement);
    WatchFor(card.interstitialSeconds + 0.1f);
    EXPECT_EQ(rec.finished.back().second, ShowResult::Finished);
}

TEST_F(AdSceneTest, ARewardedVideoFinishesOnlyWhenWatchedToTheEnd) {
    services::AdCard& card = Card();
    struct Case {
        float watched;
        ShowResult result;
    };
    // The cases sit on both sides of the end: 1 s in, half a second before it, and just past it.
    // Only the last counts as watched, so being close to the end earns nothing.
    for (Case c :
         {Case{1.0f, ShowResult::Skipped}, Case{card.rewardedSeconds - 0.5f, ShowResult::Skipped},
          Case{card.rewardedSeconds + 0.1f, ShowResult::Finished}}) {
        SCOPED_TRACE(c.watched);
        AdService::Instance().Show(AdService::kRewardedPlacement);
        Frames(1);
        ASSERT_TRUE(card.canClose());  // a rewarded video may be left at any time
        WatchFor(c.watched);
        EXPECT_EQ(rec.finished.back(), std::make_pair(std::string("rewardedVideo"), c.result));
    }
}

TEST_F(AdSceneTest, AWatchedVideoInTheShopPaysOneHundredStarsOnce) {
    // Starting from 30 instead of 0 shows that the reward is added to the balance: 30 + 100 = 130.
    Utils::AddCoins(30);
    Click(ui().buttons.shop);
    RewardedAdButton* video = ButtonUnder(ui().shop);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->rewardType, RewardedAdButton::ShopReward);
    Click(video->rewardedBtn);
    WatchFor(Card().rewardedSeconds + 0.1f);
    EXPECT_EQ(Utils::GetCoins(), 130);
    // The payment must also reach the open shop: its own amount and its label have to follow the
    // stored coins without the screen being reopened.
    EXPECT_EQ(Shop::instance->availableAmount, 130);
    EXPECT_EQ(Shop::instance->coinsCountText->text, "130");
    EXPECT_EQ(Toast::instance->message, "Congrats! You've got 100 stars!");
    EXPECT_EQ(continues, 0);
    // One more second of frames, in which a late or repeated payment would show up.
    Seconds(1.0f);
    EXPECT_EQ(Utils::GetCoins(), 130);
    EXPECT_TRUE(video->rewardedBtn->interactable);
}

TEST_F(AdSceneTest, SkippedFailedOrInterstitialVideosPayNothing) {
    Click(ui().buttons.shop);
    RewardedAdButton* video = ButtonUnder(ui().shop);
    ASSERT_NE(video, nullptr);
    Click(video->rewardedBtn);
    WatchFor(1.0f);  // skipped
    // Results handed straight to the service, with no card involved. The button has to check both
    // parts: the right placement with a Failed result pays nothing, and neither does a Finished
    // result for the interstitial.
    AdService::Instance().Finish(AdService::kRewardedPlacement, ShowResult::Failed);
    AdService::Instance().Finish(AdService::kInterstitialPlacement, ShowResult::Finished);
    EXPECT_EQ(Utils::GetCoins(), 0);
    EXPECT_EQ(continues, 0);
    EXPECT_EQ(Toast::instance->message, "");
    EXPECT_TRUE(video->rewardedBtn->interactable);
}

TEST_F(AdSceneTest, WithoutAVideoTheButtonSwitchesOffForTheRestOfTheScene) {
    Click(ui().buttons.shop);
    RewardedAdButton* video = ButtonUnder(ui().shop);
    ASSERT_NE(video, nullptr);
    AdService::Instance().SetInStock(AdService::kRewardedPlacement, false);
    // With nothing in stock the click opens no card; it shows a toast and turns the button off.
    Click(video->rewardedBtn);
    EXPECT_FALSE(video->rewardedBtn->interactable);
    EXPECT_EQ(Toast::instance->message, "No Video ADs is available");
    EXPECT_FALSE(Card().IsPresenting());

    // A video in stock again changes nothing, nor does showing the screen again.
    AdService::Instance().SetInStock(AdService::kRewardedPlacement, true);
    Click(ui().buttons.shopBack);
    Click(ui().buttons.shop);
    EXPECT_FALSE(video->rewardedBtn->interactable);
    const engine::Rect r = video->rewardedBtn->CanvasRect();
    // Sends a raw press and release, a frame apart, at a point 10 units inside the button's
    // corner. This goes through the same input as a player's finger and must still open nothing.
    world.input().QueuePress({r.x + 10, r.y + 10});
    Frames(1);
    world.input().QueueRelease({r.x + 10, r.y + 10});
    Frames(1);
    EXPECT_FALSE(Card().IsPresenting());
}

TEST_F(AdSceneTest, AWatchedVideoOnTheContinueOfferGrantsTheContinueNotStars) {
    // A balance of 40 that must come out unchanged, since this button's reward is the continue and
    // not stars.
    Utils::AddCoins(40);
    Click(ui().buttons.play);
    ASSERT_TRUE(RunUntil([] { return Armed(); }, 3.0f));
    engine::GameObject* brick = nullptr;
    for (const auto& r : scene.gameManager->cells) {
        // Entries may be empty, so each is tested before use. The loop keeps the last brick it
        // finds; any would do, as only its collider is needed.
        if (r && r.get()->CompareTag("Hitable")) brick = r.get();
    }
    ASSERT_NE(brick, nullptr);
    // Raises the player's Lose event by hand with that collider instead of playing until the match
    // is lost; the frame after it lets the continue offer come up.
    scene.player->Lose.Raise(brick->GetComponentInChildren<engine::Collider>());
    Frames(1);
    ASSERT_TRUE(ui().continueMenu->activeInHierarchy());
    RewardedAdButton* video = ButtonUnder(ui().continueMenu);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->rewardType, RewardedAdButton::ContinueReward);
    Click(video->rewardedBtn);
    // Longer than the offer's own countdown: the game stands still under the video.
    WatchFor(12.0f);
    EXPECT_EQ(continues, 1);
    // The offer goes away because it was used, not because its countdown ran out: game over stays
    // hidden and the match is no longer lost.
    EXPECT_FALSE(ui().continueMenu->activeInHierarchy());
    EXPECT_FALSE(ui().gameOver->activeInHierarchy());
    EXPECT_FALSE(scene.gameManager->isLost);
    EXPECT_EQ(Utils::GetCoins(), 40);
}

TEST_F(AdSceneTest, EveryActiveButtonPaysItsOwnRewardForOneVideo) {
    Utils::AddCoins(5);
    Click(ui().buttons.shop);  // the shop's button listens now
    // A second reward button, on a canvas of its own outside the shop, so that two buttons with
    // different rewards are active together.
    engine::GameObject& holder = world.CreateObject("ExtraContinue");
    holder.AddComponent<engine::UICanvas>(0);
    scene::RewardedButtonParts extra = scene::BuildRewardedAdButton(
        world, holder, engine::Rect{0, 0, 100, 100}, RewardedAdButton::ContinueReward, &ui(), "Go");
    Frames(1);
    // Shown through the service and not by clicking either button. Each active button hears the
    // same finish and pays its own reward: 5 + 100 = 105 stars and one continue.
    AdService::Instance().Show(AdService::kRewardedPlacement);
    WatchFor(Card().rewardedSeconds + 0.1f);
    EXPECT_EQ(Utils::GetCoins(), 105);
    EXPECT_EQ(continues, 1);
    // Hidden, a button stops listening.
    holder.SetActive(false);
    AdService::Instance().Show(AdService::kRewardedPlacement);
    WatchFor(Card().rewardedSeconds + 0.1f);
    // The shop's button pays another 100, making 205, while the hidden one adds no second
    // continue.
    EXPECT_EQ(Utils::GetCoins(), 205);
    EXPECT_EQ(continues, 1);
    (void)extra;
}

TEST_F(AdSceneTest, TheGameStandsStillUnderAVideoAndGoesOnAfterIt) {
    AdService::Instance().Show(AdService::kRewardedPlacement);
    // Game time stops within Show itself, before a frame has run, so the match cannot move on
    // under the card.
    EXPECT_EQ(world.time().timeScale, 0.0f);
    WatchFor(1.0f);
    EXPECT_EQ(world.time().timeScale, 1.0f);
    // A resume pressed under the card (the back key) is not undone when it closes.
    world.time().timeScale = 0.0f;
    AdService::Instance().Show(AdService::kInterstitialPlacement);
    // Show found the time scale at 0. Putting that value back on closing would freeze a game the
    // player has just resumed, so the card must leave the 1 as it is.
    world.time().timeScale = 1.0f;
    WatchFor(0.0f);
    EXPECT_EQ(world.time().timeScale, 1.0f);
}

TEST_F(AdSceneTest, PausingShowsTheInterstitialCard) {
    Click(ui().buttons.play);
    ASSERT_TRUE(RunUntil([] { return Armed(); }, 3.0f));
    Click(ui().buttons.pause);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(Card().IsPresenting());
    // Exactly one video was started, and it is the interstitial.
    EXPECT_EQ(rec.started, std::vector<std::string>{"video"});
    WatchFor(0.0f);
    EXPECT_EQ(world.time().timeScale, 0.0f);  // the card leaves the pause alone
}

}  // namespace

namespace {

// The back key on the card: it closes a card that shows its Close (or Skip) button, like that
// button, and never reaches the screen beneath in the same frame.
class AdBackKeyTest : public AdSceneTest {
  protected:
    // Goes through the input queue, so the card and the screen manager could both see the key in
    // the same frame; the tests below check that only the card acts on it.
    void Back() {
        world.input().QueueBackKey();
        Frames(1);
    }
    void StartMatch() {
        Click(ui().buttons.play);
        // On failure this ASSERT leaves only the helper, and the calling test carries on.
        ASSERT_TRUE(RunUntil([] { return Armed(); }, 3.0f));
    }
};

TEST_F(AdBackKeyTest, OnThePauseItClosesTheInterstitialOnlyOnceItMayCloseAndKeepsThePause) {
    StartMatch();
    Click(ui().buttons.pause);
    services::AdCard& card = Card();
    ASSERT_TRUE(card.IsPresenting());
    Back();  // too early: the card stays, the pause stays
    EXPECT_TRUE(card.IsPresenting());
    // The early key is used up by the card even though it does nothing there. Had it reached the
    // manager, the pause would have been resumed.
    EXPECT_TRUE(ui().pause->activeInHierarchy());
    Seconds(card.interstitialCloseAfter + 0.1f);
    ASSERT_TRUE(card.closeButton->gameObject().activeSelf());
    Back();
    EXPECT_FALSE(card.IsPresenting());
    ASSERT_EQ(rec.finished.size(), 1u);
    EXPECT_EQ(rec.finished[0], std::make_pair(std::string("video"), ShowResult::Skipped));
    EXPECT_TRUE(ui().pause->activeInHierarchy());
    // lastScreen still names the pause, which is what makes the next key resume the game.
    EXPECT_EQ(ui().lastScreen, ui().pause);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    Back();  // the next one is the pause's again
    EXPECT_FALSE(ui().pause->activeInHierarchy());
    EXPECT_EQ(world.time().timeScale, 1.0f);
}

TEST_F(AdBackKeyTest, OnTheContinueOfferItSkipsTheRewardedVideoAndKeepsTheOffer) {
    StartMatch();
    engine::GameObject* brick = nullptr;
    for (const auto& r : scene.gameManager->cells) {
        if (r && r.get()->CompareTag("Hitable")) brick = r.get();
    }
    ASSERT_NE(brick, nullptr);
    scene.player->Lose.Raise(brick->GetComponentInChildren<engine::Collider>());
    Frames(1);
    ASSERT_TRUE(ui().continueMenu->activeInHierarchy());
    RewardedAdButton* video = ButtonUnder(ui().continueMenu);
    ASSERT_NE(video, nullptr);
    Click(video->rewardedBtn);
    ASSERT_TRUE(Card().IsPresenting());
    // Well short of the full video, so leaving by the key counts as skipped, exactly as the button
    // would, and no continue is granted.
    Seconds(1.0f);
    Back();
    EXPECT_FALSE(Card().IsPresenting());
    ASSERT_EQ(rec.finished.size(), 1u);
    EXPECT_EQ(rec.finished[0], std::make_pair(std::string("rewardedVideo"), ShowResult::Skipped));
    EXPECT_EQ(continues, 0);
    EXPECT_TRUE(ui().continueMenu->activeInHierarchy());
    EXPECT_FALSE(ui().gameOver->activeInHierarchy());
    // The manager did not see the key: with the offer on top it would have treated it as going
    // back from the offer.
    EXPECT_EQ(ui().lastScreen, ui().continueMenu);
}

}  // namespace

namespace {

// The card's texts measured with the real fonts: none spills out of its box or runs into the
// picture's rounded edges.
class AdCardMeasured : public AdSceneTest {
  protected:
    void SetUp() override {
        AdSceneTest::SetUp();
        // The renderer gets no window, only a 720 by 1280 size. If it cannot start, the skip
        // returns from SetUp at once and the scene renderer is not attached, yet TearDown still
        // runs, so Detach is also called without an Attach.
        if (!renderer_.Init(nullptr, 720, 1280)) GTEST_SKIP() << "no font to measure with";
        sceneRenderer_.Attach(world);
    }
    void TearDown() override {
        // Detached while the world it was attached to still exists; the base's TearDown comes
        // after.
        sceneRenderer_.Detach();
        AdSceneTest::TearDown();
    }

  private:
    engine::render::Renderer renderer_;
    // Holds a reference to renderer_, so it must be declared after it: it is then built second and
    // destroyed first.
    engine::SceneRenderer sceneRenderer_{renderer_};
};

TEST_F(AdCardMeasured, EveryTextFitsAndThePitchKeepsClearOfThePicturesEdges) {
    constexpr float kAir = 24.0f;  // the picture's corners are round
    for (const char* placement :
         {AdService::kInterstitialPlacement, AdService::kRewardedPlacement}) {
        AdService::Instance().Show(placement);
        Frames(1);
        services::AdCard& card = Card();
        ASSERT_TRUE(card.IsPresenting());
        engine::GameObject* video = card.panel->FindChild("Video");
        ASSERT_NE(video, nullptr);
        const engine::Rect picture = video->GetComponent<engine::UIElement>()->CanvasRect();
        std::vector<engine::UIText*> texts;
        // Looks only at the direct children of the panel and of the picture; a text nested deeper
        // would not be measured.
        for (engine::GameObject* o : {card.panel, video}) {
            for (engine::GameObject* child : o->children()) {
                if (auto* t = child->GetComponent<engine::UIText>()) texts.push_back(t);
            }
        }
        // Keeps the test from passing with nothing measured, should the texts move elsewhere in
        // the card.
        ASSERT_GE(texts.size(), 4u);
        for (engine::UIText* t : texts) {
            const engine::Rect r = t->CanvasRect();
            const float w = t->PreferredWidth();
            EXPECT_LE(w, r.width) << placement << ": \"" << t->text << "\"";
            // Texts of the panel need only fit their own box. The margin checks below are for
            // texts lying on the picture.
            if (t->gameObject().parent() != video) continue;
            // A centred text reaches half its width to either side of its box's middle. For a box
            // at x = 100 with width 400 and a text 300 wide, the middle is 300 and the text runs
            // from 150 to 450.
            const float c = r.x + r.width * 0.5f;  // the picture's texts are centred
            EXPECT_GE(c - w * 0.5f, picture.x + kAir) << "\"" << t->text << "\"";
            EXPECT_LE(c + w * 0.5f, picture.xMax() - kAir) << "\"" << t->text << "\"";
        }
        // Close is ignored while the card may not be closed yet, and the next placement needs a
        // free card, so each pass waits this long before closing.
        Seconds(card.rewardedSeconds);
        card.Close();
        ASSERT_FALSE(card.IsPresenting());
    }
}

}  // namespace

namespace {

// The video buttons' play sign: the triangle shape (right angle at the lower left of its box,
// turned counter-clockwise on screen by its rotation) must point right, its flat side upright.
TEST_F(AdSceneTest, TheVideoButtonsPlaySignPointsRight) {
    for (engine::GameObject* screen : {ui().shop, ui().continueMenu}) {
        screen->SetActive(true);
        RewardedAdButton* video = ButtonUnder(screen);
        ASSERT_NE(video, nullptr) << screen->name();
        engine::GameObject* content = video->gameObject().FindChild("Content");
        ASSERT_NE(content, nullptr);
        engine::GameObject* play = content->FindChild("Play");
        ASSERT_NE(play, nullptr) << screen->name();
        auto* image = play->GetComponent<engine::UIImage>();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->shape, engine::render::Shape::Triangle);
        const engine::Rect r = image->CanvasRect();
        const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
        const float a = image->rotation * engine::kDegToRad;
        // Turns an offset from the centre into a screen position. As y grows downwards, the signs
        // of the sine terms are the reverse of the usual formula: at 90 degrees the offset (1, 0)
        // becomes (0, -1), which is upwards.
        auto turn = [&](float x, float y) {  // y down: counter-clockwise as seen
            return engine::Vec2{cx + x * std::cos(a) + y * std::sin(a),
                                cy - x * std::sin(a) + y * std::cos(a)};
        };
        const float hw = r.width * 0.5f, hh = r.height * 0.5f;
        // In a square box turned by 135 degrees, the corner (-hw, hh) lands about 1.41 hw to the
        // right of the centre and level with it, while the other two land directly above and below
        // the centre.
        const engine::Vec2 corner = turn(-hw, hh);  // the right angle: the sign's tip
        const engine::Vec2 upper = turn(-hw, -hh);
        const engine::Vec2 lower = turn(hw, hh);
        // In that example the tip lies about 0.71 of the box's width to the right of the other
        // corners, well over the 0.4 asked for. A sign pointing left, up or down would fail this.
        EXPECT_GT(corner.x, std::max(upper.x, lower.x) + 0.4f * r.width) << screen->name();
        EXPECT_NEAR(upper.x, lower.x, 0.5f) << screen->name() << ": the flat side stands upright";
        // The tip must lie halfway between the ends of the flat side, or the sign would look
        // tilted even with that side upright.
        EXPECT_NEAR(corner.y, (upper.y + lower.y) * 0.5f, 0.5f) << screen->name();
    }
}

}  // namespace
