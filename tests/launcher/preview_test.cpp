// The aim preview: the pointer, the ray-cast path with its reflections off the walls, and the
// dots spread along it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "launcher_fixture.h"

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
    int VisibleDots() const {
        int n = 0;
        for (engine::GameObject* d : player->trajectoryDots) {
            auto* sprite = d->GetComponent<engine::SpriteRenderer>();
            n += d->activeSelf() && sprite->enabled() ? 1 : 0;
        }
        return n;
    }
    /// Distance from p to the path's polyline.
    float DistanceToPath(Vec2 p) const {
        float best = 1e9f;
        for (std::size_t i = 1; i < player->dots.size(); ++i) {
            const Vec2 a = player->dots[i - 1].xy();
            const Vec2 b = player->dots[i].xy();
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
        const float face = LauncherPos().y + length;
        engine::BoxCollider& brick = Box({0.0f, face + 0.2f}, {0.6f, 0.4f}, "Hitable", "Brick");
        Frames(1);
        DragTo({0.0f, face - 0.1f});
        ASSERT_EQ(player->dots.size(), 2u);
        EXPECT_NEAR(player->dots[1].y, face, 1e-4f);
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
    EXPECT_NEAR(player->dots[1].x, RightInner(), 1e-4f);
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

TEST_F(PreviewTest, ABrickRightBehindAReflectionIsSkippedByTheNextRay) {
    // Where the path of a 40-degree aim meets the right wall, and where it heads from there.
    DragTo(AimPoint(40.0f, 2.0f));
    const Vec2 bounce = player->dots[1].xy();
    const Vec2 out = (player->dots[2] - player->dots[1]).xy().Normalized();
    Release(AimPoint(40.0f, 2.0f));
    player->ResetBalls();

    struct Case {
        float along;
        bool skipped;
    };
    for (const Case c : {Case{1.0f, true}, Case{3.0f, false}}) {
        SCOPED_TRACE(c.along);
        const Vec2 at = bounce + out * c.along;
        engine::BoxCollider& brick = Box(at, {0.3f, 0.3f}, "Hitable", "Brick");
        Frames(1);
        Arm(1);
        DragTo(AimPoint(40.0f, 2.0f));
        ASSERT_GE(player->dots.size(), 3u);
        const bool endsAtBrick = (player->dots[2].xy() - at).Length() < 0.3f;
        EXPECT_EQ(endsAtBrick, !c.skipped);
        if (c.skipped) {
            EXPECT_LT(DistanceToPath(at), 1e-3f);  // the line runs through it
        }
        Release(AimPoint(40.0f, 2.0f));
        player->ResetBalls();
        world.Destroy(brick.gameObject());
        Frames(1);
    }
}

TEST_F(PreviewTest, ThePathRunsThroughPickUpsAsTheBallsDo) {
    const float face = LauncherPos().y + 4.0f;
    Box({0.0f, face - 2.0f}, {0.6f, 0.6f}, "BallPickable", "PowerUp", true);
    Box({0.0f, face + 0.2f}, {0.6f, 0.4f}, "Hitable", "Brick");
    Frames(1);
    DragTo({0.0f, face - 0.1f});
    ASSERT_EQ(player->dots.size(), 2u);
    EXPECT_NEAR(player->dots[1].y, face, 1e-4f);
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
