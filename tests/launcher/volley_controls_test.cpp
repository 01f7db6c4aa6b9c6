// The volley's HUD controls, tapped where a player taps them: the fast-forward (by hand and on
// its own, its setting, the pause), the recall and its edge cases, and a match that ends the
// same at every speed.
#include "launcher/volley_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/add_ball.h"
#include "board/cell.h"
#include "engine/physics_components.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/renderer.h"
#include "engine/scene_renderer.h"
#include "launcher/ball.h"
#include "tests/match/match_fixture.h"
#include "vocabulary/utils.h"

namespace matchtest {
namespace {

using engine::Vec2;
using Ferrowind::Glimra::Ball;
using Ferrowind::Glimra::VolleyControls;

class VolleyControlsTest : public MatchTest {
  public:
    explicit VolleyControlsTest(std::uint64_t seed = 7) : MatchTest(seed) {}

    float Scale() { return world.time().timeScale; }
    engine::UIButton* FastForward() { return ui().buttons.fastForward; }
    engine::UIButton* RecallButton() { return ui().buttons.recall; }
    static bool Visible(engine::UIButton* b) { return b != nullptr && b->isActiveAndEnabled(); }

    /// Starts a match with `balls` in the stock and waits for the first aim.
    void StartWith(int balls) {
        gm().startingBalls = balls;
        PlayUntilArmed();
    }
    /// Fires along `degrees` from straight up (positive: right).
    void Shoot(float degrees) {
        const engine::Vec3 p = player().transform().position();
        const float r = degrees * engine::kDegToRad;
        const Vec2 to{p.x + 2.5f * std::sin(r), p.y + 2.5f * std::cos(r)};
        Swipe(to - Vec2{0.0f, 0.5f}, to);
        ASSERT_TRUE(player().inVolley());
    }
    int InFlight() {
        int n = 0;
        for (Ball* b : player().balls) n += b->gameObject().activeSelf() && !b->hasGrounded;
        return n;
    }
    /// Runs until the turn number moves on; returns whether it did within `seconds`.
    bool UntilNextTurn(float seconds) {
        const int turn = gm().nTurn;
        return RunUntil([&] { return gm().nTurn != turn; }, seconds);
    }
};

// ---------------------------------------------------------------- fast-forward

TEST_F(VolleyControlsTest, FastForwardControlSpeedsUpAtOnceAndTheTurnsEndBringsBackOneX) {
    VolleyControls::SetAutoSpeedOn(false);
    StartWith(40);
    EXPECT_FALSE(Visible(FastForward()));  // nothing to speed up while aiming
    Shoot(10.0f);
    Frames(1);
    ASSERT_TRUE(Visible(FastForward()));
    EXPECT_EQ(ui().hudSpeed->text, "1x");
    // Each tap doubles, up to 8x; one more goes back to 1x.
    const struct {
        float scale;
        const char* label;
    } taps[] = {{2, "2x"}, {4, "4x"}, {8, "8x"}, {1, "1x"}, {2, "2x"}};
    for (const auto& t : taps) {
        Click(FastForward());
        EXPECT_EQ(Scale(), t.scale);
        EXPECT_EQ(ui().hudSpeed->text, t.label);
    }
    ASSERT_TRUE(UntilNextTurn(60.0f));
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(Visible(FastForward()));
    EXPECT_FALSE(Visible(RecallButton()));
    EXPECT_TRUE(ui().bottomHud->FindChild("Hint")->activeSelf());
    // The next volley starts at 1x again.
    ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
    Shoot(-10.0f);
    Frames(1);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_EQ(ui().hudSpeed->text, "1x");
}

TEST_F(VolleyControlsTest, ALongVolleySpeedsUpOnItsOwnUnlessTheSettingIsOff) {
    for (bool autoOn : {true, false}) {
        SCOPED_TRACE(autoOn ? "automatic speed-up on" : "off");
        if (!autoOn) {
            // Turned off with the settings page's switch, from the title card, and kept.
            Click(ui().buttons.settings);
            Click(ui().buttons.autoSpeed);
            EXPECT_EQ(engine::Prefs().GetInt(VolleyControls::kAutoSpeedKey, 1), 0);
            Click(ui().buttons.settingsBack);
        }
        EXPECT_EQ(VolleyControls::AutoSpeedOn(), autoOn);
        StartWith(200);  // 12 s of launches
        Shoot(5.0f);
        const double released = world.time().time;
        std::vector<std::pair<double, float>> changes;  // game seconds since release, scale
        float last = Scale();
        while (world.time().time - released < 9.0) {
            Frames(1);
            if (Scale() != last) changes.emplace_back(world.time().time - released, Scale());
            last = Scale();
        }
        if (autoOn) {
            ASSERT_EQ(changes.size(), std::size(VolleyControls::kAutoSteps));
            for (std::size_t i = 0; i < changes.size(); ++i) {
                EXPECT_EQ(changes[i].second, VolleyControls::kAutoSteps[i].speed);
                // Within the frame that crosses the step (a frame lasts its speed / 60 s).
                EXPECT_NEAR(changes[i].first, VolleyControls::kAutoSteps[i].afterSeconds, 0.15);
            }
            EXPECT_EQ(Scale(), VolleyControls::kMaxSpeed);
        } else {
            EXPECT_TRUE(changes.empty());
            EXPECT_EQ(Scale(), 1.0f);
        }
        // Back to the title for the next case: pause, main menu.
        Pause();
        Click(ui().buttons.pauseMainMenu);
        EXPECT_EQ(Scale(), 1.0f);
    }
}

TEST_F(VolleyControlsTest, ATapAddsToTheAutomaticSpeedUpAndTappingBackToOneXHoldsIt) {
    StartWith(200);
    Shoot(5.0f);
    const double released = world.time().time;
    Click(FastForward());
    EXPECT_EQ(Scale(), 2.0f);  // at once, long before the first automatic step
    // The automatic steps still raise it.
    ASSERT_TRUE(RunUntil([&] { return Scale() == 4.0f; }, 2.0f));
    EXPECT_NEAR(world.time().time - released, VolleyControls::kAutoSteps[1].afterSeconds, 0.15);
    ASSERT_TRUE(RunUntil([&] { return Scale() == 8.0f; }, 2.0f));
    Click(FastForward());
    EXPECT_EQ(Scale(), 1.0f);
    Seconds(3.0f);  // nothing speeds it up again in this volley
    EXPECT_EQ(Scale(), 1.0f);
    Click(FastForward());
    EXPECT_EQ(Scale(), 2.0f);  // but the player still can
}

TEST_F(VolleyControlsTest, PauseFreezesAFastForwardAndResumeRestoresItsSpeed) {
    StartWith(200);
    Shoot(5.0f);
    Click(FastForward());
    Click(FastForward());
    ASSERT_EQ(Scale(), 4.0f);
    Pause();
    EXPECT_EQ(Scale(), 0.0f);
    std::vector<Vec2> before;
    for (Ball* b : player().balls) before.push_back(b->transform().position().xy());
    // Long enough for every automatic step: none overrides the pause, nothing moves.
    Frames(600);
    EXPECT_EQ(Scale(), 0.0f);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(player().balls[i]->transform().position().xy(), before[i]) << i;
    Click(ui().buttons.resume);
    EXPECT_EQ(Scale(), 4.0f);
    // The volley's clock stood still too: the automatic steps go on from where they were.
    Seconds(0.5f);
    EXPECT_GE(Scale(), 4.0f);
}

// ---------------------------------------------------------------- recall

TEST_F(VolleyControlsTest, RecallShowsOnceAllHaveLeftAndSendsThemHomeThroughTheBoard) {
    AddRows(3);
    StartWith(8);
    const float launcherX = player().transform().position().x;
    Shoot(20.0f);
    Frames(3);
    EXPECT_FALSE(Visible(RecallButton()));  // still launching
    ASSERT_TRUE(RunUntil([&] { return player().allLaunched(); }, 5.0f));
    Frames(1);
    ASSERT_TRUE(Visible(RecallButton()));
    // Nothing has landed yet (0.5 s of launches, the first ball far up the board).
    ASSERT_EQ(player().stopedBallsCount, 0);

    // A pick-up put in a ball's way is collected before the recall and counts.
    Ferrowind::Glimra::AddBall* pickUp = nullptr;
    for (engine::GameObject* o : Board()) {
        if ((pickUp = o->GetComponent<Ferrowind::Glimra::AddBall>()) != nullptr) break;
    }
    const int stock = static_cast<int>(player().balls.size());
    ASSERT_NE(pickUp, nullptr);
    const engine::Ref<engine::GameObject> taken(pickUp->gameObject());
    pickUp->transform().SetPosition(player().balls.back()->transform().position());
    Frames(1);
    ASSERT_EQ(taken.get(), nullptr);  // collected, and gone with the frame
    int turnEnds = 0;
    player().TurnEnded.Add([&] { ++turnEnds; });
    const int turn = gm().nTurn;

    // The tap: the press frame still plays on; the recall comes with the release.
    const engine::Rect r = RecallButton()->CanvasRect();
    const Vec2 tap{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    world.input().QueuePress(tap);
    Frames(1);
    ASSERT_EQ(player().stopedBallsCount, 0);
    std::vector<std::pair<engine::Ref<engine::GameObject>, int>> counts;
    for (engine::GameObject* o : Board()) {
        if (auto* c = o->GetComponent<Ferrowind::Glimra::Cell>())
            counts.emplace_back(*o, c->Count());
    }
    const int won = gm().ballToAddCount;  // this pick-up, and any the volley took on its own
    ASSERT_GE(won, 1);
    world.input().QueueRelease(tap);
    Frames(1);
    EXPECT_EQ(turnEnds, 1);
    EXPECT_EQ(gm().nTurn, turn + 1);
    EXPECT_EQ(InFlight(), 0);
    EXPECT_FALSE(player().inVolley());
    EXPECT_EQ(player().transform().position().x, launcherX);  // none had landed: it stays
    EXPECT_EQ(Scale(), 1.0f);
    // On their way home they touch nothing: no brick loses a point, and a pick-up put right
    // on a returning ball stays where it is.
    engine::GameObject& inTheWay = world.Instantiate(gm().addBallTemplate);
    inTheWay.transform().SetLocalScale(inTheWay.transform().localScale() * gm().stepX);
    // Ahead of the highest ball on its way down, well above the launcher's row.
    Ball* highest = player().balls.front();
    for (Ball* b : player().balls) {
        if (b->transform().position().y > highest->transform().position().y) highest = b;
    }
    const engine::Vec3 from = highest->transform().position();
    const engine::Vec3 home = player().transform().position();
    ASSERT_GT(from.y - home.y, 2.0f);
    inTheWay.transform().SetPosition(from + (home - from) * 0.25f);
    const engine::Ref<engine::GameObject> untouched(inTheWay);
    ASSERT_TRUE(RunUntil(
        [&] {
            for (Ball* b : player().balls)
                if (b->gameObject().activeSelf()) return false;
            return true;
        },
        3.0f));
    for (const auto& [brick, count] : counts) {
        ASSERT_TRUE(brick.get() != nullptr);
        EXPECT_EQ(brick->GetComponent<Ferrowind::Glimra::Cell>()->Count(), count);
    }
    ASSERT_NE(untouched.get(), nullptr);
    EXPECT_FALSE(untouched->GetComponent<Ferrowind::Glimra::AddBall>()->collected());
    EXPECT_EQ(turnEnds, 1);
    // The next turn arms with the pick-up's ball added, and its volley plays as usual.
    ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
    EXPECT_EQ(static_cast<int>(player().balls.size()), stock + won);
    Shoot(-15.0f);
    ASSERT_TRUE(UntilNextTurn(30.0f));
    EXPECT_EQ(turnEnds, 2);
}

TEST_F(VolleyControlsTest, AfterALandingTheRecalledTurnKeepsTheLauncherWhereTheFirstBallLanded) {
    StartWith(60);  // 3.6 s of launches: the first balls are back before the last leaves
    Shoot(30.0f);
    ASSERT_TRUE(RunUntil([&] { return player().stopedBallsCount > 0; }, 5.0f));
    const float landedAt = player().transform().position().x;
    ASSERT_TRUE(RunUntil([&] { return Visible(RecallButton()); }, 5.0f));
    ASSERT_GT(InFlight(), 0);
    Click(RecallButton());
    EXPECT_FALSE(player().inVolley());
    EXPECT_EQ(player().stopedBallsCount, static_cast<int>(player().balls.size()));
    EXPECT_EQ(player().transform().position().x, landedAt);
}

TEST_F(VolleyControlsTest, RecallIsOutOfReachDuringThePause) {
    StartWith(20);
    Shoot(0.0f);
    ASSERT_TRUE(RunUntil([&] { return Visible(RecallButton()); }, 5.0f));
    Pause();
    // A tap where the control is lands on the pause overlay.
    Click(RecallButton());
    EXPECT_TRUE(player().inVolley());
    EXPECT_GT(InFlight(), 0);
    EXPECT_EQ(Scale(), 0.0f);
    Click(ui().buttons.resume);
    Click(RecallButton());
    EXPECT_FALSE(player().inVolley());
    EXPECT_EQ(InFlight(), 0);
}

// ---------------------------------------------------------------- layout

// The count under the launcher and the controls share the strip under the floor. A big
// volley's first ball may come home at a side wall while the count still shows: the launcher
// moves there at once, and the count's ink must still stay off every control, which keeps its
// touch size clear of the services' banner.
TEST_F(VolleyControlsTest, TheBallCountNeverRunsIntoTheControlsWithTheLauncherAtEitherWall) {
    engine::render::Renderer renderer;
    ASSERT_TRUE(renderer.Init(nullptr, 720, 1280));
    engine::SceneRenderer drawing{renderer};
    drawing.Attach(world);
    auto draw = [&] {
        drawing.DrawFrame(world);
        renderer.EndFrame();
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer.ReadPixelsRGB(px, w, h));
        return px;
    };
    const engine::GameObject* banner = world.Find("Banner");
    ASSERT_NE(banner, nullptr);
    const engine::Rect bannerRect = banner->GetComponent<engine::UIElement>()->CanvasRect();
    auto inner = [](const engine::BoxCollider& wall, float towards) {
        return wall.transform().position().x +
               towards * wall.size().x * wall.transform().lossyScale().x * 0.5f;
    };
    const float floorTop =
        gm().bottomWall->transform().position().y +
        gm().bottomWall->size().y * gm().bottomWall->transform().lossyScale().y * 0.5f;
    StartWith(150);
    for (const float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        Shoot(0.0f);
        Frames(10);
        Ball* first = player().balls.front();
        const float r = first->gameObject().GetComponent<engine::CircleCollider>()->radius() *
                        first->transform().lossyScale().x;
        const float x = side > 0.0f ? inner(*gm().rightWall, -1.0f) - r - 0.01f
                                    : inner(*gm().leftWall, 1.0f) + r + 0.01f;
        first->rb->SetPosition({x, floorTop + r + 0.05f});
        first->rb->SetVelocity({0.0f, -15.0f});
        ASSERT_TRUE(RunUntil(
            [&] { return std::fabs(player().transform().position().x - x) < 1e-4f; }, 1.0f));
        engine::TextLabel& count = *player().nRemainingBalls;
        ASSERT_TRUE(count.enabled());
        ASSERT_TRUE(Visible(FastForward()));

        // The count's own ink, with the strip's controls out of the way so none can hide it.
        ui().bottomHud->SetActive(false);
        const std::vector<std::uint8_t> with = draw();
        count.SetEnabled(false);
        const std::vector<std::uint8_t> without = draw();
        count.SetEnabled(true);
        ui().bottomHud->SetActive(true);
        int left = 720, right = -1, top = 1280, bottom = -1;
        for (std::size_t i = 0; i < with.size(); ++i) {
            if (with[i] == without[i]) continue;
            const int px = static_cast<int>((i / 3) % 720), py = static_cast<int>(i / 3 / 720);
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
        ASSERT_GE(right, 0) << "the count is not drawn";

        for (engine::UIButton* control : {FastForward(), RecallButton()}) {
            const engine::Rect c = control->CanvasRect();
            SCOPED_TRACE(control->gameObject().name());
            EXPECT_GE(c.width, 80.0f);
            EXPECT_GE(c.height, 80.0f);
            EXPECT_LE(c.y + c.height, bannerRect.y);
            const bool apart =
                static_cast<float>(bottom) < c.y || static_cast<float>(top) >= c.y + c.height ||
                static_cast<float>(right) < c.x || static_cast<float>(left) >= c.x + c.width;
            EXPECT_TRUE(apart) << "count ink x " << left << ".." << right << ", y " << top << ".."
                               << bottom << "; control x " << c.x << ".." << c.x + c.width << ", y "
                               << c.y << ".." << c.y + c.height;
        }

        ASSERT_TRUE(RunUntil([&] { return Visible(RecallButton()); }, 15.0f));
        const int turn = gm().nTurn;
        Click(RecallButton());
        ASSERT_TRUE(RunUntil([&] { return gm().nTurn != turn && Armed(); }, 5.0f));
    }
}

// ---------------------------------------------------------------- whole matches

/// A fixture object of its own for each run: a fresh world, store and services.
struct MatchRun : VolleyControlsTest {
    explicit MatchRun(std::uint64_t seed) : VolleyControlsTest(seed) { SetUp(); }
    using VolleyControlsTest::Frames;
    using VolleyControlsTest::RunUntil;
    using VolleyControlsTest::Seconds;
    using VolleyControlsTest::world;
    ~MatchRun() override { TearDown(); }
    void TestBody() override {}
};

constexpr std::uint64_t kMatchSeed = 21;
constexpr int kMatchBalls = 30;

// Fires one ball straight up; the recall is released in frame `recallFrame` after the shot
// (counted from the release frame), or never for -1. Reports the frame the turn ended in.
struct OneBallRun {
    long long turnEndFrame = -1;
    int turnEnds = 0;
    int turnsAfter = 0;
};
OneBallRun PlayOneBall(long long recallFrame) {
    MatchRun r(kMatchSeed);
    OneBallRun out;
    r.StartWith(1);
    r.player().TurnEnded.Add([&] {
        ++out.turnEnds;
        out.turnEndFrame = r.world.frame();
    });
    r.Shoot(0.0f);
    const long long shot = r.world.frame();
    engine::Vec2 at;
    for (int i = 0; i < 600 && out.turnEnds == 0; ++i) {
        const long long next = r.world.frame() + 1 - shot;  // the frame about to run
        if (recallFrame >= 0 && next == recallFrame - 1) {
            const engine::Rect b = r.RecallButton()->CanvasRect();
            at = {b.x + b.width * 0.5f, b.y + b.height * 0.5f};
            r.world.input().QueuePress(at);
        } else if (recallFrame >= 0 && next == recallFrame) {
            r.world.input().QueueRelease(at);
        }
        r.Frames(1);
    }
    if (out.turnEndFrame >= 0) out.turnEndFrame -= shot;
    r.Frames(5);
    out.turnsAfter = r.gm().nTurn;
    return out;
}

TEST(VolleyRecallTiming, ARecallInTheFrameOfTheLastLandingEndsTheTurnOnce) {
    const OneBallRun landing = PlayOneBall(-1);
    ASSERT_EQ(landing.turnEnds, 1);
    ASSERT_GT(landing.turnEndFrame, 3);
    // Released in the very frame the ball lands: taps are handled before that frame's steps,
    // so the recall takes the ball and the landing never happens. A frame later the turn is
    // over and the tap finds nothing to recall.
    for (long long offset : {0LL, 1LL, -1LL}) {
        SCOPED_TRACE(offset);
        const OneBallRun r = PlayOneBall(landing.turnEndFrame + offset);
        EXPECT_EQ(r.turnEnds, 1);
        EXPECT_EQ(r.turnsAfter, landing.turnsAfter);
        EXPECT_EQ(r.turnEndFrame, std::min(landing.turnEndFrame, landing.turnEndFrame + offset));
    }
}

/// What a match leaves: the turn, coins, bricks broken, the stock, and every board piece.
struct MatchOutcome {
    int turn = 0;
    int coins = 0;
    int bricksDestroyed = 0;
    int stock = 0;
    std::vector<std::string> board;
    bool operator==(const MatchOutcome&) const = default;
};

enum class Speed { OneX, TwoX, EightX, Automatic };

MatchOutcome PlayMatchAt(Speed speed) {
    MatchRun r(kMatchSeed);
    VolleyControls::SetAutoSpeedOn(speed == Speed::Automatic);
    r.AddRows(4);
    r.StartWith(kMatchBalls);
    const float aims[] = {12.0f, -25.0f, 40.0f, -5.0f, 60.0f, -48.0f};
    for (float aim : aims) {
        if (!r.RunUntil([] { return MatchTest::Armed(); }, 5.0f)) break;  // lost, or an offer
        r.Shoot(aim);
        const int taps = speed == Speed::TwoX ? 1 : speed == Speed::EightX ? 3 : 0;
        for (int i = 0; i < taps; ++i) r.Click(r.FastForward());
        EXPECT_TRUE(r.UntilNextTurn(60.0f));
    }
    r.Seconds(1.0f);
    MatchOutcome out;
    out.turn = r.gm().nTurn;
    out.coins = Ferrowind::Glimra::Utils::GetCoins();
    out.bricksDestroyed = r.gm().bricksDestroyed;
    out.stock = static_cast<int>(r.player().balls.size());
    for (engine::GameObject* o : r.Board()) {
        const engine::Vec3 p = o->transform().position();
        char buf[96];
        const auto* cell = o->GetComponent<Ferrowind::Glimra::Cell>();
        std::snprintf(buf, sizeof buf, "%s %.4f %.4f %d", o->name().c_str(), p.x, p.y,
                      cell != nullptr ? cell->Count() : -1);
        out.board.emplace_back(buf);
    }
    return out;
}

TEST(VolleySpeedOutcome, AMatchEndsTheSameAtOneXTwoXEightXAndWithTheAutomaticSpeedUp) {
    const MatchOutcome slow = PlayMatchAt(Speed::OneX);
    ASSERT_GT(slow.turn, 3);
    ASSERT_GT(slow.bricksDestroyed, 0);
    for (Speed s : {Speed::TwoX, Speed::EightX, Speed::Automatic}) {
        SCOPED_TRACE(static_cast<int>(s));
        const MatchOutcome fast = PlayMatchAt(s);
        EXPECT_EQ(fast.turn, slow.turn);
        EXPECT_EQ(fast.coins, slow.coins);
        EXPECT_EQ(fast.bricksDestroyed, slow.bricksDestroyed);
        EXPECT_EQ(fast.stock, slow.stock);
        EXPECT_EQ(fast.board, slow.board);
    }
}

}  // namespace
}  // namespace matchtest
