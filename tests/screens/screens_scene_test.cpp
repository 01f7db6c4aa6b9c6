// The built screens in the running play scene: the back key from every screen on top, what
// counts as the interface for aiming, the countdown after a trip to the shop, and a layout a
// player can read and hit.
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "engine/scene_renderer.h"
#include "engine/ui/ui_system.h"
#include "screens/continue.h"
#include "screens/toast.h"
#include "services/ad_service.h"
#include "services/services_screen.h"
#include "tests/match/match_fixture.h"

namespace {

/// The match fixture, with its timing helpers open to the case tables below.
class ScreensTest : public matchtest::MatchTest {
  public:
    using PlaySceneTest::Frames;
    using PlaySceneTest::RunUntil;
    using PlaySceneTest::Seconds;
};
using MatchTest = ScreensTest;
using UI = UIManager;
using ScreenOf = engine::GameObject* UIManager::*;

struct BackCase {
    const char* name;
    std::function<void(MatchTest&)> reach;
    std::vector<ScreenOf> shown;
    std::vector<ScreenOf> hidden;
    ScreenOf last;
    float timeScale;
    int quits;
};

void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

class BackKeyInGame : public ScreensTest, public ::testing::WithParamInterface<BackCase> {};

void Nothing(MatchTest&) {}
void ToGameOver(MatchTest& t) {
    t.PlayUntilArmed();
    t.LoseWithBrick();
    t.Click(t.ui().buttons.continueNo);
    // The game-over card comes half a second after the decline.
    ASSERT_TRUE(t.RunUntil([&t] { return MatchTest::Shown(t.ui().gameOver); }, 2.0f));
}

TEST_P(BackKeyInGame, ActsOnTheScreenOnTop) {
    const BackCase& c = GetParam();
    c.reach(*this);
    BackKey();
    Seconds(0.6f);  // a declined offer ends the match half a second later
    for (ScreenOf s : c.shown) EXPECT_TRUE(Shown(ui().*s)) << (ui().*s)->name();
    for (ScreenOf s : c.hidden) EXPECT_FALSE(Shown(ui().*s)) << (ui().*s)->name();
    ASSERT_NE(ui().lastScreen, nullptr);
    EXPECT_EQ(ui().lastScreen, ui().*(c.last)) << ui().lastScreen->name();
    EXPECT_EQ(world.time().timeScale, c.timeScale);
    EXPECT_EQ(engine::platform::Recorded().quitRequests, c.quits);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BackKeyInGame,
    ::testing::Values(
        BackCase{"TitleQuits", Nothing, {&UI::titlecard}, {&UI::hud}, &UI::titlecard, 1, 1},
        // A web page cannot end itself: the key leaves the title card as it is.
        BackCase{"TitleStaysWhereTheGameCannotQuit",
                 [](MatchTest&) {
                     engine::platform::Hooks page;
                     page.canQuit = false;
                     engine::platform::Install(page);
                 },
                 {&UI::titlecard},
                 {&UI::hud},
                 &UI::titlecard,
                 1,
                 0},
        BackCase{"ShopToTitle",
                 [](MatchTest& t) { t.Click(t.ui().buttons.shop); },
                 {&UI::titlecard},
                 {&UI::shop},
                 &UI::titlecard,
                 1,
                 0},
        BackCase{"SettingsToTitle",
                 [](MatchTest& t) { t.Click(t.ui().buttons.settings); },
                 {&UI::titlecard},
                 {&UI::settings},
                 &UI::titlecard,
                 1,
                 0},
        BackCase{"HelpToTitle",
                 [](MatchTest& t) { t.Click(t.ui().buttons.help); },
                 {&UI::titlecard},
                 {&UI::guide},
                 &UI::titlecard,
                 1,
                 0},
        BackCase{"HudPauses",
                 [](MatchTest& t) { t.PlayUntilArmed(); },
                 {&UI::hud, &UI::pause},
                 {},
                 &UI::pause,
                 0,
                 0},
        BackCase{"PauseResumes",
                 [](MatchTest& t) {
                     t.PlayUntilArmed();
                     t.Pause();
                 },
                 {&UI::hud},
                 {&UI::pause},
                 &UI::hud,
                 1,
                 0},
        BackCase{"OfferDeclines",
                 [](MatchTest& t) {
                     t.PlayUntilArmed();
                     t.LoseWithBrick();
                 },
                 {&UI::gameOver},
                 {&UI::continueMenu, &UI::hud},
                 &UI::gameOver,
                 1,
                 0},
        BackCase{"ShopFromOfferBackToOffer",
                 [](MatchTest& t) {
                     t.PlayUntilArmed();
                     t.LoseWithBrick();
                     t.Click(t.ui().buttons.continueStars);  // no stars: to the shop
                 },
                 {&UI::continueMenu},
                 {&UI::shop, &UI::titlecard},
                 &UI::continueMenu,
                 1,
                 0},
        BackCase{"GameOverToTitle",
                 ToGameOver,
                 {&UI::titlecard},
                 {&UI::gameOver, &UI::hud},
                 &UI::titlecard,
                 1,
                 0}),
    [](const ::testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

class ScreensInGame : public ScreensTest {
  protected:
    static engine::GameObject& RootOf(engine::GameObject& o) {
        engine::GameObject* r = &o;
        while (r->parent() != nullptr) r = r->parent();
        return *r;
    }
    /// Every active element of the user interface, with its screen.
    template <class T>
    std::vector<T*> All(engine::GameObject* screen) {
        std::vector<T*> out;
        std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
            for (const auto& c : o.components()) {
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            }
            for (auto* child : o.children()) walk(*child);
        };
        walk(*screen);
        return out;
    }
    std::vector<engine::GameObject*> Screens() {
        UIManager& m = ui();
        return {m.titlecard, m.hud,          m.pause,
                m.gameOver,  m.continueMenu, m.shop,
                m.settings,  m.guide,        &Toast::instance->gameObject()};
    }
};

TEST_F(ScreensInGame, OnlyThePauseButtonAndTheBarOfTheHudAreInterface) {
    PlayUntilArmed();
    auto& uiSystem = world.ui();
    const engine::Rect p = ui().buttons.pause->CanvasRect();
    struct Probe {
        engine::Vec2 at;
        bool overUI;
    };
    const Probe probes[] = {
        {{p.x + p.width * 0.5f, p.y + p.height * 0.5f}, true},
        {{360, 60}, true},     // the score in the bar
        {{360, 640}, false},   // the board
        {{120, 1000}, false},  // near the launcher
        {{360, 1240}, false},  // the strip under the floor
    };
    // The over-interface test of touch input is this hit test at the pointer.
    for (const Probe& pr : probes) {
        engine::UIElement* hit = uiSystem.HitTest(pr.at);
        EXPECT_EQ(hit != nullptr, pr.overUI)
            << pr.at.x << "," << pr.at.y << " hits "
            << (hit ? hit->gameObject().name() + " of " + RootOf(hit->gameObject()).name() : "-");
    }
    // And a press on the pause button is seen as over the interface in its own frame.
    world.input().QueuePress(probes[0].at);
    Frames(1);
    EXPECT_TRUE(uiSystem.IsPointerOverUI());
}

TEST_F(ScreensInGame, OverlaysKeepPressesOffTheBoard) {
    // With a page or an overlay up, no point of the canvas reaches the board.
    PlayUntilArmed();
    LoseWithBrick();
    ASSERT_TRUE(Shown(ui().continueMenu));
    for (float y = 10; y < 1280; y += 90) {
        for (float x = 10; x < 720; x += 100) {
            EXPECT_NE(world.ui().HitTest({x, y}), nullptr) << x << "," << y;
        }
    }
}

TEST_F(ScreensInGame, TheCountdownStartsOverAfterATripToTheShop) {
    Continue::wallClock = [] { return 5000.0; };  // the bar stands still: only restarts move it
    PlayUntilArmed();
    LoseWithBrick();
    auto* countdown = ui().continueMenu->GetComponent<Continue>();
    ASSERT_NE(countdown, nullptr);
    Seconds(3.0f);
    EXPECT_EQ(countdown->timer->text, "7");
    Click(ui().buttons.continueStars);  // too few stars: the shop
    ASSERT_TRUE(Shown(ui().shop));
    Seconds(12.0f);  // the offer is hidden, so its count cannot run out meanwhile
    EXPECT_FALSE(Shown(ui().gameOver));
    Click(ui().buttons.shopBack);
    ASSERT_TRUE(Shown(ui().continueMenu));
    EXPECT_EQ(countdown->timer->text, "10");
    EXPECT_FLOAT_EQ(countdown->progressBar->fillAmount, 1.0f);
    Continue::wallClock = nullptr;
}

TEST_F(ScreensInGame, TheCountHoldsWhileTheContinueVideoPlays) {
    PlayUntilArmed();
    LoseWithBrick();
    auto* countdown = ui().continueMenu->GetComponent<Continue>();
    Seconds(5.0f);
    EXPECT_EQ(countdown->timer->text, "5");
    Click(ui().buttons.continueVideo);
    ASSERT_TRUE(services::AdService::Instance().IsShowing());
    Seconds(8.0f);  // past the offer's time: watching must not decline it
    EXPECT_EQ(countdown->timer->text, "5");
    EXPECT_FALSE(Shown(ui().gameOver));
    CloseAd();  // watched to the end: the continue is granted
    EXPECT_FALSE(Shown(ui().continueMenu));
    EXPECT_EQ(ui().lastScreen, ui().hud);
    EXPECT_FALSE(gm().isLost);
}

TEST_F(ScreensInGame, TheBackKeyBelongsToAVideoOnScreen) {
    PlayUntilArmed();
    Click(ui().buttons.pause);  // the pause interstitial comes up over the overlay
    ASSERT_TRUE(services::AdService::Instance().IsShowing());
    BackKey();
    EXPECT_TRUE(Shown(ui().pause)) << "no resume under the video";
    EXPECT_EQ(world.time().timeScale, 0.0f);
    CloseAd();
    BackKey();
    EXPECT_FALSE(Shown(ui().pause));
    EXPECT_EQ(world.time().timeScale, 1.0f);

    LoseWithBrick();
    Click(ui().buttons.continueVideo);
    ASSERT_TRUE(services::AdService::Instance().IsShowing());
    BackKey();  // skips the video (its Skip button shows), and only that
    EXPECT_FALSE(services::AdService::Instance().IsShowing());
    EXPECT_TRUE(Shown(ui().continueMenu)) << "no decline under the video";
    EXPECT_FALSE(Shown(ui().gameOver));
    EXPECT_TRUE(gm().isLost) << "a skipped video grants no continue";
}

TEST_F(ScreensInGame, TheBackKeyClosesTheGameServicesScreensAndNothingBeneath) {
    for (engine::UIButton* opener : {ui().buttons.leaderboard, ui().buttons.achievements}) {
        Click(opener);
        ASSERT_TRUE(services::IsOverlayShowing()) << opener->gameObject().name();
        BackKey();
        EXPECT_FALSE(services::IsOverlayShowing()) << opener->gameObject().name();
        EXPECT_TRUE(Shown(ui().titlecard));
        EXPECT_EQ(engine::platform::Recorded().quitRequests, 0) << "quit beneath the list";
    }
    BackKey();  // with the list gone the title card has the key again
    EXPECT_EQ(engine::platform::Recorded().quitRequests, 1);
}

TEST_F(ScreensInGame, WithoutAVideoTheCountRunsOn) {
    services::AdService::Instance().SetInStock(services::AdService::kRewardedPlacement, false);
    PlayUntilArmed();
    LoseWithBrick();
    Seconds(2.0f);
    Click(ui().buttons.continueVideo);  // "No Video ADs is available"
    EXPECT_FALSE(services::AdService::Instance().IsShowing());
    EXPECT_TRUE(RunUntil([&] { return Shown(ui().gameOver); }, 10.0f));
}

TEST_F(ScreensInGame, TextsAreLargeEnoughToReadAndStayOnTheCanvas) {
    const engine::Rect canvas{0, 0, 720, 1280};
    for (engine::GameObject* screen : Screens()) {
        for (engine::UIText* t : All<engine::UIText>(screen)) {
            const std::string where = screen->name() + "/" + t->gameObject().name();
            EXPECT_GE(t->fontSize, 28.0f) << where;
            const engine::Rect r = t->CanvasRect();
            EXPECT_TRUE(canvas.Contains({r.x, r.y}) && canvas.Contains({r.xMax(), r.yMax()}))
                << where;
            EXPECT_GE(r.height, t->fontSize) << where << ": the box cuts the letters";
        }
    }
}

TEST_F(ScreensInGame, ButtonsAreBigEnoughAndNeverOverlapOnAScreen) {
    for (engine::GameObject* screen : Screens()) {
        std::vector<engine::UIButton*> buttons;
        for (engine::UIButton* b : All<engine::UIButton>(screen)) {
            if (b->raycastTarget) buttons.push_back(b);  // a toggle inside an entry takes no taps
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const engine::Rect a = buttons[i]->CanvasRect();
            const std::string where = screen->name() + "/" + buttons[i]->gameObject().name();
            EXPECT_GE(a.width, 80.0f) << where;
            EXPECT_GE(a.height, 80.0f) << where;
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.xMax() <= 720 && a.yMax() <= 1280) << where;
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                const engine::Rect b = buttons[j]->CanvasRect();
                const bool apart =
                    a.xMax() <= b.x || b.xMax() <= a.x || a.yMax() <= b.y || b.yMax() <= a.y;
                EXPECT_TRUE(apart) << where << " and " << buttons[j]->gameObject().name();
            }
        }
    }
}

/// The screens measured with the game's own font, as the player sees them.
class ScreensMeasured : public ScreensInGame {
  protected:
    void SetUp() override {
        ScreensInGame::SetUp();
        if (!renderer_.Init(nullptr, 720, 1280)) GTEST_SKIP() << "no font to measure with";
        sceneRenderer_.Attach(world);
    }
    void TearDown() override {
        sceneRenderer_.Detach();
        ScreensInGame::TearDown();
    }
    /// Where the letters of a text fall across the canvas.
    static std::pair<float, float> InkSpan(const engine::UIText& t) {
        const engine::Rect r = t.CanvasRect();
        const float w = t.PreferredWidth();
        switch (t.align) {
            case engine::Align::Left:
                return {r.x, r.x + w};
            case engine::Align::Right:
                return {r.xMax() - w, r.xMax()};
            case engine::Align::Center:
                break;
        }
        const float c = r.x + r.width * 0.5f;
        return {c - w * 0.5f, c + w * 0.5f};
    }

  private:
    engine::render::Renderer renderer_;
    engine::SceneRenderer sceneRenderer_{renderer_};
};

TEST_F(ScreensMeasured, ButtonLabelsKeepClearOfTheButtonsEdges) {
    constexpr float kAir = 12.0f;  // letters touching the rim read as cut off
    for (engine::GameObject* screen : Screens()) {
        for (engine::UIButton* b : All<engine::UIButton>(screen)) {
            const engine::Rect face = b->CanvasRect();
            for (engine::UIText* t : All<engine::UIText>(&b->gameObject())) {
                if (t->text.empty()) continue;
                const auto [left, right] = InkSpan(*t);
                const std::string where = screen->name() + "/" + b->gameObject().name();
                EXPECT_LE(t->PreferredWidth(), t->CanvasRect().width) << where << ": squeezed";
                EXPECT_GE(left, face.x + kAir) << where << " \"" << t->text << "\"";
                EXPECT_LE(right, face.xMax() - kAir) << where << " \"" << t->text << "\"";
            }
        }
    }
}

TEST_F(ScreensMeasured, TheCountdownsTenFitsInsideItsDial) {
    engine::GameObject* card = ui().continueMenu->FindChild("Card");
    ASSERT_NE(card, nullptr);
    auto* ring = card->FindChild("DialRing")->GetComponent<engine::UIImage>();
    auto* number = card->FindChild("Timer")->GetComponent<engine::UIText>();
    number->text = "10";  // the widest the count gets
    const float inner = ring->CanvasRect().width * (1.0f - 2.0f * 0.12f);
    EXPECT_LE(number->PreferredWidth(), inner - 2.0f * 12.0f);
}

TEST_F(ScreensInGame, EveryScreenButtonIsBoundToSomething) {
    // A button that does nothing when tapped is a dead end for the player. Some controls
    // bind themselves when first shown, so each screen is shown for a frame first.
    for (engine::GameObject* screen : Screens()) {
        const bool was = screen->activeSelf();
        screen->SetActive(true);
        Frames(1);
        for (engine::UIButton* b : All<engine::UIButton>(screen)) {
            if (!b->raycastTarget) continue;
            EXPECT_TRUE(b->onClick.HasHandlers())
                << screen->name() << "/" << b->gameObject().name();
        }
        screen->SetActive(was);
    }
}

TEST_F(ScreensInGame, ToastsShowAboveEveryScreen) {
    ASSERT_NE(Toast::instance, nullptr);
    const int toastOrder =
        Toast::instance->gameObject().GetComponent<engine::UICanvas>()->sortingOrder;
    for (engine::GameObject* screen : Screens()) {
        if (screen == &Toast::instance->gameObject()) continue;
        EXPECT_LT(screen->GetComponent<engine::UICanvas>()->sortingOrder, toastOrder)
            << screen->name();
    }
    Click(ui().buttons.shop);
    Toast::instance->ShowMessage("You don't have enought stars!", 2.0f);
    Frames(2);
    auto* message = Toast::instance->messageTransform;
    EXPECT_TRUE(message->gameObject().activeInHierarchy());
    EXPECT_EQ(message->gameObject().GetComponent<engine::UIText>()->text,
              "You don't have enought stars!");
}

}  // namespace
