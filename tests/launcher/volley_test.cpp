// The launcher's shot: the aim rule, the label, the volley leaving one ball after another,
// the first landing moving the launcher, the turn's end, colours, reset and the loss trigger.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "screens/ui_manager.h"
#include "tests/launcher/launcher_fixture.h"

namespace launchertest {
namespace {

using VolleyTest = LauncherTest;

TEST_F(VolleyTest, OneBallLabelCountsDownAndHidesAfterTwoIntervals) {
    Arm(1);
    ASSERT_NE(player->nRemainingBalls, nullptr);
    EXPECT_TRUE(player->nRemainingBalls->enabled());
    EXPECT_EQ(player->nRemainingBalls->text, "x1");
    AimAndShoot(AimPoint(20.0f));
    EXPECT_EQ(player->nRemainingBalls->text, "x0");
    EXPECT_TRUE(player->nRemainingBalls->enabled());
    EXPECT_TRUE(player->isFired);
    const double firedAt = world.time().time;
    ASSERT_TRUE(RunUntil([&] { return !player->nRemainingBalls->enabled(); }, 1.0f));
    EXPECT_NEAR(world.time().time - firedAt, 2.0 * player->SpawnFrequency, 1.5 * scenetest::kFrame);
    EXPECT_FALSE(player->isFired);
}

TEST_F(VolleyTest, AimRuleAcceptsUpToTheMarginAndRefusesTheRest) {
    struct Case {
        Vec2 direction;
        bool accepted;
    };
    const float r85 = 85.0f * engine::kDegToRad;
    const float r851 = 85.1f * engine::kDegToRad;
    const Case cases[] = {
        {{std::sin(r85), std::cos(r85)}, true},
        {{-std::sin(r85), std::cos(r85)}, true},
        {{std::sin(r851), std::cos(r851)}, false},
        {{1.0f, 0.0f}, false},
        {{0.3f, -1.0f}, false},  // below the horizontal
        {{0.0f, 0.0f}, false},   // no aim yet: the balls would never move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y);
        Arm(1);
        player->direction = c.direction;
        player->EndFiring({});
        Frames(1);
        EXPECT_EQ(ActiveBalls(), c.accepted ? 1 : 0);
        EXPECT_EQ(player->isFired, c.accepted);
        // Refused: still listening for the next shot of this turn.
        EXPECT_EQ(InputManager::OnSwipeEnded.Count(), c.accepted ? 0u : 1u);
        player->ResetBalls();
        player->gameObject().SetActive(false);
    }
}

TEST_F(VolleyTest, RefusedReleaseHidesThePreviewAndTheNextAimFires) {
    Arm(1);
    Press({1.0f, 0.0f});
    Drag({2.0f, LauncherPos().y});  // flat to the right
    Release({2.0f, LauncherPos().y});
    EXPECT_FALSE(player->isFired);
    EXPECT_EQ(ActiveBalls(), 0);
    EXPECT_FALSE(player->spike->activeSelf());
    for (engine::GameObject* dot : player->trajectoryDots) EXPECT_FALSE(dot->activeSelf());
    EXPECT_TRUE(player->dots.empty());

    AimAndShoot(AimPoint(-30.0f));
    EXPECT_EQ(ActiveBalls(), 1);
    EXPECT_TRUE(player->isFired);
}

TEST_F(VolleyTest, ReleaseWithoutADragFiresAlongTheLastAim) {
    Arm(1);
    // No drag yet in this match: the release is refused, not a volley at rest.
    Press({0.0f, 0.0f});
    Release({0.5f, 1.0f});
    EXPECT_EQ(ActiveBalls(), 0);

    const Vec2 aim = AimPoint(-25.0f);
    AimAndShoot(aim);
    const Vec2 first = player->balls[0]->Direction;
    ASSERT_TRUE(RunUntil([&] { return player->AllBallsStoped(); }, 10.0f));
    Frames(30);
    player->StartTurn();
    // Press and release elsewhere, no drag step: the old aim is used again.
    Press({1.5f, 1.0f});
    Release({-1.0f, 2.0f});
    ASSERT_EQ(ActiveBalls(), 1);
    EXPECT_NEAR(player->balls[0]->Direction.x, first.x, 1e-5f);
    EXPECT_NEAR(player->balls[0]->Direction.y, first.y, 1e-5f);
}

TEST_F(VolleyTest, FullVolleyLeavesFromOnePointAndEndsWhenTheLastBallLands) {
    constexpr int kBalls = 40;  // 2.4 s of launches: the first lands long before the last leaves
    Arm(kBalls, -0.5f);
    const Vec3 start = LauncherPos();
    int turnEnds = 0;
    player->TurnEnded.Add([&] { ++turnEnds; });
    float firstLandingX = 0.0f;
    bool moved = false;
    bool spriteShownOnLanding = false;
    int landings = 0;
    for (Ball* b : player->balls) {
        b->HitFloor.Add([&](Ball* landed) {
            if (++landings == 1) firstLandingX = landed->transform().position().x;
        });
    }
    const Vec2 aim = AimPoint(12.0f);
    const Vec2 dir = (aim - start.xy()).Normalized();
    AimAndShoot(aim);
    EXPECT_FALSE(player->spriteRenderer->enabled());

    std::vector<bool> seen(kBalls, false);
    int launched = 0;
    while (!player->AllBallsStoped() && world.time().time < 30.0) {
        for (int i = 0; i < kBalls; ++i) {
            Ball* b = player->balls[static_cast<std::size_t>(i)];
            if (seen[static_cast<std::size_t>(i)] || !b->gameObject().activeSelf()) continue;
            seen[static_cast<std::size_t>(i)] = true;
            // Launched in order, each from the volley's start along the aim.
            EXPECT_EQ(i, launched++);
            const Vec2 off = b->transform().position().xy() - start.xy();
            EXPECT_NEAR(engine::Cross(off, dir), 0.0f, 1e-3f) << i;
            // Seen at the end of the frame it left in (a ball due in a step's last instant
            // leaves in the next step, already as far out as it would have flown).
            EXPECT_LT(off.Length(), 15.0f * (scenetest::kFrame + 2.0f / 120.0f) + 1e-3f) << i;
        }
        if (landings > 0 && !moved) {
            moved = true;
            EXPECT_NEAR(LauncherPos().x, firstLandingX, 1e-5f);
            EXPECT_EQ(LauncherPos().y, start.y);
            spriteShownOnLanding = player->spriteRenderer->enabled();
            EXPECT_LT(launched, kBalls);  // still launching
        }
        Frames(1);
    }
    EXPECT_EQ(launched, kBalls);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(spriteShownOnLanding);
    EXPECT_EQ(landings, kBalls);
    EXPECT_EQ(turnEnds, 1);
    // The stragglers slide home and switch themselves off.
    ASSERT_TRUE(RunUntil([&] { return ActiveBalls() == 0; }, 2.0f));
    for (Ball* b : player->balls)
        EXPECT_TRUE(engine::SamePoint(b->transform().position(), LauncherPos()));
    EXPECT_EQ(turnEnds, 1);
}

TEST_F(VolleyTest, LandingNearASideWallMovesTheLauncherThereAndTheNextTurnClampsIt) {
    Arm(1);
    AimAndShoot(AimPoint(10.0f));
    Ball* ball = player->balls[0];
    // Bring the ball down close to the right wall.
    const float x = RightInner() - 0.15f;
    ball->rb->SetPosition({x, -2.0f});
    ball->Direction = {0.0f, -1.0f};
    ball->rb->SetVelocity({0.0f, -15.0f});
    ASSERT_TRUE(RunUntil([&] { return player->AllBallsStoped(); }, 2.0f));
    EXPECT_NEAR(LauncherPos().x, x, 1e-5f);
    Frames(30);
    player->StartTurn();
    const float limit = player->ScreenRect.xMax() - player->transform().localScale().x;
    EXPECT_NEAR(LauncherPos().x, std::min(x, limit), 1e-5f);
}

TEST_F(VolleyTest, ColourChangeRecoloursTheLauncherAndTheBallsInFlight) {
    Arm(3);
    AimAndShoot(AimPoint(-15.0f));
    Seconds(0.2f);
    ASSERT_EQ(ActiveBalls(), 3);
    const int old = Ferrowind::Glimra::chosenBallColor;
    Ferrowind::Glimra::chosenBallColor = 3;
    UIManager::ChangeBallColor.Raise();
    const engine::Color c = player->ballColors[3];
    EXPECT_EQ(player->spriteRenderer->color, c);
    EXPECT_EQ(player->spikeOutline->color, c);
    for (Ball* b : player->balls) EXPECT_EQ(b->ballSprite->color, c);
    // The first three dots sit under the launcher and stay invisible.
    for (std::size_t i = 0; i < player->trajectoryDots.size(); ++i) {
        auto* sprite = player->trajectoryDots[i]->GetComponent<engine::SpriteRenderer>();
        EXPECT_EQ(sprite->enabled(), i >= 3) << i;
        // Every visible dot wears the ball colour itself, alpha included.
        if (i >= 3) {
            EXPECT_EQ(sprite->color, c) << i;
        }
    }
    Ferrowind::Glimra::chosenBallColor = old;
}

TEST_F(VolleyTest, AnUnknownColourIndexFallsBackToTheFirstColour) {
    const int old = Ferrowind::Glimra::chosenBallColor;
    Ferrowind::Glimra::chosenBallColor = 99;
    Arm(1);
    EXPECT_EQ(player->balls[0]->ballSprite->color, player->ballColors[0]);
    Ferrowind::Glimra::chosenBallColor = old;
}

TEST_F(VolleyTest, ResetDuringAVolleyStopsItAndTheNextMatchAimsAtOnce) {
    Arm(10);
    AimAndShoot(AimPoint(5.0f));
    Seconds(0.1f);
    ASSERT_TRUE(player->isFired);
    player->ResetBalls();
    EXPECT_TRUE(player->balls.empty());
    EXPECT_EQ(player->stopedBallsCount, 0);
    EXPECT_FALSE(player->isFired);
    player->gameObject().SetActive(false);
    Frames(2);

    // Next match: the first drag already shows the preview, the first release fires.
    Arm(1);
    Press({0.0f, 0.0f});
    Drag(AimPoint(-10.0f));
    int shown = 0;
    for (engine::GameObject* dot : player->trajectoryDots) shown += dot->activeSelf() ? 1 : 0;
    EXPECT_GT(shown, 3);
    Release(AimPoint(-10.0f));
    EXPECT_EQ(ActiveBalls(), 1);
}

TEST_F(VolleyTest, OnlyBoardPiecesReachingTheLauncherRowRaiseLose) {
    std::vector<engine::Collider*> lost;
    player->Lose.Add([&](engine::Collider* c) { lost.push_back(c); });
    Arm(5, 1.0f);
    // A whole volley, its return, and a green ball coming home raise nothing.
    player->CreateGreenBall({-1.0f, 0.0f, 0.0f});
    AimAndShoot(AimPoint(0.0f));
    ASSERT_TRUE(RunUntil([&] { return player->AllBallsStoped() && ActiveBalls() == 0; }, 10.0f));
    Seconds(1.0f);
    EXPECT_TRUE(lost.empty());

    // A brick sliding down onto the launcher's row, far from the launcher itself.
    const float s = scene.gameManager->stepX;
    const float rowAbove = bottomLimit.y + 1.5f * s;
    engine::BoxCollider& brick = Box({-2.0f, rowAbove}, {s * 0.95f, s * 0.95f}, "Hitable", "Brick");
    Frames(2);
    EXPECT_TRUE(lost.empty());  // one row above: not yet
    brick.transform().SetPosition({-2.0f, rowAbove - s, 0.0f});
    Frames(2);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0], &brick);
}

// Ball k leaves k x SpawnFrequency of game time after the release, whatever the frame rate or
// the speed: where each ball is when first seen tells when it left. Rounding each wait up to
// whole frames, as a frame-clocked launch does, falls behind by a frame's fraction a ball.
TEST_F(VolleyTest, TheLaunchCadenceKeepsGameTimeAtAnyFrameRateOrSpeed) {
    struct Case {
        int hz;
        float timeScale;
    };
    const Case cases[] = {{60, 1.0f}, {30, 1.0f}, {144, 1.0f}, {60, 2.0f}, {60, 8.0f}};
    constexpr int kBalls = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz at " << c.timeScale << "x");
        const float frameSeconds = 1.0f / static_cast<float>(c.hz);
        Arm(kBalls);
        const Vec3 start = LauncherPos();
        const Vec2 aim = AimPoint(0.0f, 2.0f);  // straight up the empty field
        world.time().timeScale = c.timeScale;
        AimAndShoot(aim);
        const double released = world.time().time;
        std::vector<double> leftAt(kBalls, -1.0);
        int mostInOneFrame = 0;
        while (player->launching() && world.time().time - released < 10.0) {
            int launches = 0;
            for (int i = 0; i < kBalls; ++i) {
                Ball* b = player->balls[static_cast<std::size_t>(i)];
                if (leftAt[static_cast<std::size_t>(i)] >= 0.0 || !b->gameObject().activeSelf())
                    continue;
                ++launches;
                const float flown = b->transform().position().y - start.y;
                leftAt[static_cast<std::size_t>(i)] =
                    world.time().time - released - static_cast<double>(flown / player->Speed);
            }
            mostInOneFrame = std::max(mostInOneFrame, launches);
            world.RunFrame(frameSeconds);
        }
        const double step = world.time().fixedDeltaTime;
        for (int k = 0; k < kBalls; ++k) {
            // Within one fixed step: the steps a frame's game time buys are whole ones.
            EXPECT_NEAR(leftAt[static_cast<std::size_t>(k)], k * player->SpawnFrequency,
                        step + 1e-4)
                << "ball " << k;
        }
        if (c.timeScale >= 8.0f) {
            EXPECT_GE(mostInOneFrame, 2);  // several leave in one frame
        }
        world.time().timeScale = 1.0f;
        player->ResetBalls();
        player->SetUpBalls();
    }
}

}  // namespace
}  // namespace launchertest
