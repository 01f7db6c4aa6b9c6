// The aim preview: the pointer, the path of the ball's centre (a circle of the ball's size
// swept through the field) with its reflections off the walls, and the dots spread along it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace launchertest {
namespace {

class PreviewTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        Arm(1);
    }
    /// Press, then drag to `to`. The swipe input remembers the last drag point across
    /// swipes, so the finger passes a nearby point first to make sure the last step is seen.
    void DragTo(Vec2 to) {
        Press(to + Vec2{0.0f, -0.4f});
        Drag(to + Vec2{0.01f, 0.0f});
        Drag(to);
    }
    std::vector<engine::GameObject*> ActiveDots() const {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* d : player->trajectoryDots) {
            if (d->activeSelf()) out.push_back(d);
        }
        return out;
    }
    /// The ball's radius: the preview's path keeps this far from everything it meets.
    float Radius() const {
        const engine::GameObject& b = player->balls.front()->gameObject();
        return b.GetComponent<engine::CircleCollider>()->radius() * b.transform().lossyScale().x;
    }
    int VisibleDots() const {
        int n = 0;
        for (engine::GameObject* d : player->trajectoryDots) {
            auto* sprite = d->GetComponent<engine::SpriteRenderer>();
            n += d->activeSelf() && sprite->enabled() ? 1 : 0;
        }
        return n;
    }
    /// Distance from p to the path's polyline (the current preview's by default).
    float DistanceToPath(Vec2 p) const { return DistanceToPath(p, player->dots); }
    static float DistanceToPath(Vec2 p, const std::vector<Vec3>& path) {
        float best = 1e9f;
        for (std::size_t i = 1; i < path.size(); ++i) {
            const Vec2 a = path[i - 1].xy();
            const Vec2 b = path[i].xy();
            const Vec2 ab = b - a;
            const float t = engine::Clamp01(engine::Dot(p - a, ab) / ab.SqrLength());
            best = std::min(best, (a + ab * t - p).Length());
        }
        return best;
    }
};

TEST(PreviewSegmentSteps, SinglePrecisionGivesSomeSegmentsOneDotMore) {
    for (int k = 0; k <= 24; ++k) {
        int n = 0;
        Player::ForEachDotOnSegment(k, [&](float) { ++n; });
        const bool extra = k == 12 || k == 19 || k == 23;
        EXPECT_EQ(n, k == 0 ? 1 : (extra ? k + 1 : k)) << "k = " << k;
    }
}

TEST_F(PreviewTest, PressStacksTheDotsOnTheLauncher) {
    Press({0.5f, 0.0f});
    ASSERT_EQ(ActiveDots().size(), 25u);
    for (engine::GameObject* d : player->trajectoryDots) {
        EXPECT_TRUE(engine::SamePoint(d->transform().position(), LauncherPos()));
    }
}

TEST_F(PreviewTest, StraightAtABrickSpreadsDotsAlongOneSegment) {
    struct Case {
        int k;
        std::size_t dots;
    };
    // 12 and 19 gaps get a dot more (19: the twentieth lands on the brick's face).
    for (const Case c : {Case{10, 10}, Case{12, 13}, Case{18, 18}, Case{19, 20}}) {
        SCOPED_TRACE(c.k);
        const float length = static_cast<float>(c.k) * player->dotGap;
        const float face = LauncherPos().y + length + Radius();  // the ball's top meets it
        engine::BoxCollider& brick = Box({0.0f, face + 0.2f}, {0.6f, 0.4f}, "Hitable", "Brick");
        Frames(1);
        DragTo({0.0f, face - 0.1f});
        ASSERT_EQ(player->dots.size(), 2u);
        EXPECT_NEAR(player->dots[1].y, face - Radius(), 1e-4f);
        const auto active = ActiveDots();
        EXPECT_EQ(active.size(), c.dots);
        // Evenly spaced from the launcher up, in list order; the first three are invisible.
        for (std::size_t i = 0; i < player->trajectoryDots.size(); ++i) {
            engine::GameObject* d = player->trajectoryDots[i];
            if (!d->activeSelf()) continue;
            const Vec3 p = d->transform().position();
            EXPECT_NEAR(p.x, 0.0f, 1e-5f);
            EXPECT_NEAR(p.y,
                        LauncherPos().y + length * static_cast<float>(i) / static_cast<float>(c.k),
                        1e-4f);
        }
        EXPECT_EQ(VisibleDots(), static_cast<int>(c.dots) - 3);
        EXPECT_TRUE(player->spike->activeSelf());
        Release({0.0f, face - 0.1f});  // fires; take the ball back for the next case
        player->ResetBalls();
        world.Destroy(brick.gameObject());
        Frames(1);
        Arm(1);
    }
}

TEST_F(PreviewTest, ReflectsOffTheSideWallAndCapsTheLineAtTwentyDots) {
    DragTo(AimPoint(40.0f, 2.0f));
    ASSERT_GE(player->dots.size(), 3u);
    EXPECT_TRUE(engine::SamePoint(player->dots[0], LauncherPos()));
    EXPECT_NEAR(player->dots[1].x, RightInner() - Radius(), 1e-4f);
    // Mirrored about the wall: x turns back, y goes on.
    const Vec2 in = (player->dots[1] - player->dots[0]).xy().Normalized();
    const Vec2 out = (player->dots[2] - player->dots[1]).xy().Normalized();
    EXPECT_NEAR(out.x, -in.x, 1e-4f);
    EXPECT_NEAR(out.y, in.y, 1e-4f);
    // A long path: only the first twenty dots are used, seventeen of them visible, all on it.
    EXPECT_EQ(ActiveDots().size(), 20u);
    EXPECT_EQ(VisibleDots(), 17);
    bool pastTheWall = false;
    for (engine::GameObject* d : ActiveDots()) {
        const Vec2 p = d->transform().position().xy();
        EXPECT_LT(DistanceToPath(p), 1e-3f);
        pastTheWall = pastTheWall || p.y > player->dots[1].y + 0.1f;
    }
    EXPECT_TRUE(pastTheWall);
    // The pointer faces the finger.
    const Vec2 aim = player->direction;
    EXPECT_NEAR(player->spike->transform().localRotation(),
                std::atan2(aim.y, aim.x) * engine::kRadToDeg - 90.0f, 1e-3f);
}

TEST_F(PreviewTest, AFlatReflectionShowsNoDotsButThePointerStillTurns) {
    const float before = player->spike->transform().localRotation();
    DragTo(AimPoint(85.0f, 1.5f));
    EXPECT_TRUE(ActiveDots().empty());
    EXPECT_NE(player->spike->transform().localRotation(), before);
    EXPECT_NEAR(player->spike->transform().localRotation(), -85.0f, 0.05f);
    // A little steeper and the reflection is drawn.
    Drag(AimPoint(83.0f, 1.5f));
    EXPECT_FALSE(ActiveDots().empty());
}

TEST_F(PreviewTest, ABrickRightBehindAReflectionIsMetByThePath) {
    // Where the path of a 40-degree aim meets the right wall, and where it heads from there.
    DragTo(AimPoint(40.0f, 2.0f));
    const Vec2 bounce = player->dots[1].xy();
    const Vec2 out = (player->dots[2] - player->dots[1]).xy().Normalized();
    Release(AimPoint(40.0f, 2.0f));
    player->ResetBalls();

    // However close to the wall, the brick ends the line: the ball would hit it.
    for (const float along : {0.6f, 1.0f, 3.0f}) {
        SCOPED_TRACE(along);
        const Vec2 at = bounce + out * along;
        engine::BoxCollider& brick = Box(at, {0.3f, 0.3f}, "Hitable", "Brick");
        Frames(1);
        Arm(1);
        DragTo(AimPoint(40.0f, 2.0f));
        ASSERT_EQ(player->dots.size(), 3u);
        EXPECT_LT((player->dots[2].xy() - at).Length(), 0.3f * std::sqrt(2.0f) + Radius());
        EXPECT_GT(DistanceToPath(at), 0.25f);  // the line stops short of its middle
        Release(AimPoint(40.0f, 2.0f));
        player->ResetBalls();
        world.Destroy(brick.gameObject());
        Frames(1);
    }
}

// The dots lie where the ball's centre will pass: after bounces off the walls the fired ball
// keeps to the previewed path all the way to the floor.
TEST_F(PreviewTest, TheFiredBallKeepsToThePreviewedPathThroughWallBounces) {
    for (const float angle : {40.0f, -55.0f, 20.0f}) {
        SCOPED_TRACE(angle);
        Arm(1);
        DragTo(AimPoint(angle, 2.0f));
        const std::vector<Vec3> path = player->dots;
        ASSERT_GE(path.size(), 4u);  // two walls at least before the floor
        Release(AimPoint(angle, 2.0f));
        Ball* ball = player->balls.front();
        ASSERT_TRUE(ball->gameObject().activeSelf());
        float worst = 0.0f;
        int frames = 0;
        while (frames < 600) {
            Frames(1);
            ++frames;
            if (ball->hasGrounded) break;  // it bounced off the floor within the frame
            worst = std::max(worst, DistanceToPath(ball->transform().position().xy(), path));
        }
        ASSERT_TRUE(ball->hasGrounded);
        EXPECT_GT(frames, 30);
        EXPECT_LT(worst, 0.01f);  // a ray's path would run a ball's width beside it
        player->ResetBalls();
        Frames(1);
    }
}

// A ray passing beside a brick's corner would show a miss where the ball clips it.
TEST_F(PreviewTest, ABallThatWouldClipACornerShowsTheLineEndingThere) {
    const Vec3 from = LauncherPos();
    const float half = 0.3f;
    const Vec2 corner{from.x + 0.5f * Radius(), from.y + 3.0f};  // half a radius off the aim
    Box({corner.x + half, corner.y + half}, {2.0f * half, 2.0f * half}, "Hitable", "Brick");
    Frames(1);
    DragTo({from.x, from.y + 2.0f});
    ASSERT_EQ(player->dots.size(), 2u);
    const Vec2 end = player->dots[1].xy();
    EXPECT_NEAR(end.x, from.x, 1e-4f);
    EXPECT_NEAR((end - corner).Length(), Radius(), 1e-3f);

    // The ball fired along it turns away at that very point.
    Release({from.x, from.y + 2.0f});
    Ball* ball = player->balls.front();
    ASSERT_TRUE(RunUntil([&] { return ball->Direction.y < 0.99f; }, 1.0f));
    EXPECT_LT(ball->transform().position().y, corner.y);
    EXPECT_NEAR(ball->transform().position().y, end.y, 15.0f / 60.0f);
}

TEST_F(PreviewTest, ThePathRunsThroughPickUpsAsTheBallsDo) {
    const float face = LauncherPos().y + 4.0f;
    Box({0.0f, face - 2.0f}, {0.6f, 0.6f}, "BallPickable", "PowerUp", true);
    Box({0.0f, face + 0.2f}, {0.6f, 0.4f}, "Hitable", "Brick");
    Frames(1);
    DragTo({0.0f, face - 0.1f});
    ASSERT_EQ(player->dots.size(), 2u);
    EXPECT_NEAR(player->dots[1].y, face - Radius(), 1e-4f);
}

TEST_F(PreviewTest, LiftingTheFingerWhereItWentDownClearsThePreview) {
    const Vec2 start = AimPoint(10.0f, 2.0f);
    Press(start);
    Drag(AimPoint(20.0f, 3.0f));
    ASSERT_TRUE(player->spike->activeSelf());
    ASSERT_FALSE(ActiveDots().empty());
    Drag(start);
    Release(start);  // no swipe vector: no shot
    Frames(1);
    EXPECT_FALSE(player->isFired);
    EXPECT_FALSE(player->spike->activeSelf());
    EXPECT_TRUE(ActiveDots().empty());
    EXPECT_EQ(ActiveBalls(), 0);
}

TEST_F(PreviewTest, APlainTapLeavesNoDotsStackedOnTheLauncher) {
    const Vec2 at = AimPoint(10.0f, 2.0f);
    Press(at);
    ASSERT_FALSE(ActiveDots().empty());
    Release(at);
    Frames(1);
    EXPECT_TRUE(ActiveDots().empty());
    EXPECT_FALSE(player->isFired);
}

TEST_F(PreviewTest, NothingHitShowsNoDots) {
    ceiling->SetEnabled(false);
    Frames(1);
    DragTo(AimPoint(0.0f, 2.0f));
    EXPECT_TRUE(player->dots.empty());
    EXPECT_TRUE(ActiveDots().empty());
    ceiling->SetEnabled(true);
}

TEST_F(PreviewTest, DragsChangeNothingWhileAVolleyIsBeingLaunched) {
    player->AddBall();
    player->AddBall();
    AimAndShoot(AimPoint(-20.0f));
    ASSERT_TRUE(player->isFired);
    const Vec2 aim = player->direction;
    // Straight to the handler: the launcher stopped listening when the shot was accepted.
    world.input().QueueMove(Screen(AimPoint(30.0f)));
    Frames(1);
    player->Fire({0.3f, 0.3f, 0.0f});
    EXPECT_EQ(player->direction, aim);
    EXPECT_TRUE(ActiveDots().empty());
}

}  // namespace
}  // namespace launchertest

namespace launchertest {
namespace {

// While the aim is one a release would refuse (flatter than the limit, or into the floor),
// the pointer and the dots say so; an aim that would fire shows the ball colour again.
TEST_F(PreviewTest, AnAimTheReleaseWouldRefuseShowsTheRefusalColour) {
    const engine::Color ball = player->spikeOutline->color;
    ASSERT_FALSE(ball == player->refusedAimColor);
    struct Case {
        float degrees;  // from straight up, positive to the right
        float distance;
        bool refused;
    };
    for (const Case c :
         {Case{30.0f, 2.0f, false}, Case{88.0f, 2.0f, true}, Case{-80.0f, 2.0f, false},
          Case{-87.0f, 2.0f, true}, Case{120.0f, 0.4f, true}, Case{180.0f, 0.4f, true},
          Case{-20.0f, 2.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        DragTo(AimPoint(c.degrees, c.distance));
        EXPECT_EQ(player->aimRefusedShown(), c.refused);
        ASSERT_TRUE(player->spike->activeSelf()) << "the pointer shows, refused or not";
        const engine::Color expected = c.refused ? player->refusedAimColor : ball;
        EXPECT_TRUE(player->spikeOutline->color == expected);
        for (std::size_t i = 3; i < player->trajectoryDots.size(); ++i) {
            const auto* dot = player->trajectoryDots[i]->GetComponent<engine::SpriteRenderer>();
            EXPECT_EQ(dot->color.r, expected.r);
            EXPECT_EQ(dot->color.g, expected.g);
            EXPECT_LT(dot->color.a, c.refused ? 0.6f : 2.0f);  // dimmed when refused
        }
        Release(AimPoint(c.degrees, c.distance));
        EXPECT_EQ(ActiveBalls() > 0, !c.refused);
        EXPECT_FALSE(player->spike->activeSelf());
        if (!c.refused) {
            player->ResetBalls();
            Frames(1);
            Arm(1);
        }
    }
}

// A second finger on a touch screen drops the aim: neither finger's release fires.
TEST_F(PreviewTest, ASecondFingerCancelsTheAimInsteadOfFiring) {
    const Vec2 aim = AimPoint(25.0f, 2.0f);
    DragTo(aim);
    ASSERT_FALSE(ActiveDots().empty());
    world.input().QueuePress(Screen(AimPoint(-40.0f, 1.0f)), 1);
    Frames(1);
    EXPECT_TRUE(ActiveDots().empty());
    EXPECT_FALSE(player->spike->activeSelf());
    Drag(AimPoint(10.0f, 2.0f));  // the first finger goes on moving: nothing comes back
    EXPECT_TRUE(ActiveDots().empty());
    world.input().QueueRelease(Screen(AimPoint(-40.0f, 1.0f)), 1);
    Frames(1);
    Release(AimPoint(10.0f, 2.0f));
    Frames(1);
    EXPECT_EQ(ActiveBalls(), 0);
    EXPECT_FALSE(player->isFired);
    EXPECT_TRUE(InputManager::OnSwipeEnded.HasHandlers());  // still waiting for a shot

    // The next aim fires as usual.
    AimAndShoot(aim);
    EXPECT_GT(ActiveBalls(), 0);
}

}  // namespace
}  // namespace launchertest
