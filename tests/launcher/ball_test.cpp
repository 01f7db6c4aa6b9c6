// A ball's flight: its own reflections, the floor, the trip home and the stuck rescues.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "audio/audio_manager.h"
#include "board/cell.h"
#include "engine/audio/audio_players.h"
#include "tests/launcher/launcher_fixture.h"

namespace launchertest {
namespace {

class BallTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        Arm(1);
        ball = player->balls.at(0);
    }
    /// Sends the (only) ball off from `at` along `dir`, bypassing the launcher's aim rules.
    void Throw(Vec2 at, Vec2 dir, float speed = 15.0f) {
        ball->transform().SetPosition(at);
        ball->Direction = dir;
        ball->Speed = speed;
        ball->gameObject().SetActive(true);
    }
    Vec2 Velocity() const { return ball->rb->velocity(); }
    Ball* ball = nullptr;
};

TEST_F(BallTest, ComesBackFromTheCeilingAlongTheMirroredPath) {
    AimAndShoot(AimPoint(0.0f));
    ASSERT_TRUE(ball->gameObject().activeSelf());
    EXPECT_NEAR(Velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(Velocity().y, 15.0f, 1e-3f);
    ASSERT_TRUE(RunUntil([&] { return ball->Direction.y < 0.0f; }, 2.0f));
    EXPECT_NEAR(ball->Direction.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ball->Direction.y, -1.0f, 1e-4f);
    EXPECT_NEAR(Velocity().y, -15.0f, 1e-3f);
    EXPECT_GT(ball->transform().position().y, CeilingBottom() - 0.5f);
}

TEST_F(BallTest, ReflectsOffASideWallKeepingItsSpeed) {
    Throw({0.0f, -2.0f}, Vec2{0.8f, 0.6f});
    ASSERT_TRUE(RunUntil([&] { return ball->Direction.x < 0.0f; }, 2.0f));
    EXPECT_NEAR(ball->Direction.x, -0.8f, 1e-4f);
    EXPECT_NEAR(ball->Direction.y, 0.6f, 1e-4f);
    EXPECT_NEAR(Velocity().Length(), 15.0f, 1e-3f);
    EXPECT_LT(ball->transform().position().x, RightInner());
}

TEST_F(BallTest, FloorStopsItOnceThenItSlidesHomeAndSwitchesOff) {
    int raised = 0;
    bool groundedWhenRaised = true;
    ball->HitFloor.Add([&](Ball* b) {
        ++raised;
        groundedWhenRaised = b->hasGrounded;
    });
    Throw({1.5f, -1.0f}, Vec2{0.0f, -1.0f});
    ASSERT_TRUE(RunUntil([&] { return raised > 0; }, 2.0f));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(groundedWhenRaised);
    EXPECT_TRUE(ball->hasGrounded);
    EXPECT_EQ(Velocity().x, 0.0f);
    EXPECT_EQ(Velocity().y, 0.0f);
    EXPECT_EQ(ball->count, 0);
    EXPECT_EQ(ball->timer, 0.0f);
    EXPECT_NEAR(ball->transform().position().x, 1.5f, 1e-4f);

    ASSERT_TRUE(RunUntil([&] { return !ball->gameObject().activeSelf(); }, 1.0f));
    EXPECT_TRUE(engine::SamePoint(ball->transform().position(), LauncherPos()));
    EXPECT_EQ(raised, 1);
}

/// Sits on the ball's object after the Ball and notes the count right after each contact.
class ContactLog : public engine::Behaviour {
  public:
    Ball* ball = nullptr;
    std::vector<std::pair<double, int>> counts;  // (game time, count after the contact)

  protected:
    void OnCollisionEnter(const engine::Collision&) override {
        counts.emplace_back(world().time().time, ball->count);
    }
};

TEST_F(BallTest, WallContactsCountAtMostOncePerSecondThenTheRescueBendsIt) {
    auto& log = ball->gameObject().AddComponent<ContactLog>();
    log.ball = ball;
    // Across the field and back, never up or down: only the side walls are touched.
    Throw({0.0f, 0.0f}, Vec2{1.0f, 0.0f});
    ASSERT_TRUE(RunUntil([&] { return ball->Speed > 15.0f; }, 15.0f));

    int counted = 0;
    double lastCounted = -10.0;
    for (std::size_t i = 0; i < log.counts.size(); ++i) {
        const int before = i == 0 ? 0 : log.counts[i - 1].second;
        const int now = log.counts[i].second;
        if (now == before) continue;
        EXPECT_EQ(now, before + 1);
        EXPECT_GE(log.counts[i].first - lastCounted, 1.0);
        lastCounted = log.counts[i].first;
        ++counted;
    }
    EXPECT_GT(log.counts.size(), 9u);  // more contacts than were counted
    EXPECT_EQ(counted, 9);
    EXPECT_EQ(ball->count, 0);
    // Started over at the rescue; a later fixed step of the same frame may have run since.
    EXPECT_LE(ball->timer, world.time().fixedDeltaTime);
    EXPECT_EQ(ball->Speed, 20.0f);
    EXPECT_EQ(ball->offsetDirection, Vec3(0.0f, -0.2f, 0.0f));
    // The velocity only changes at the next contact, which is bent toward the floor.
    EXPECT_NEAR(std::fabs(Velocity().x), 15.0f, 1e-3f);
    const float dirX = ball->Direction.x;
    ASSERT_TRUE(RunUntil([&] { return ball->Direction.x != dirX; }, 1.0f));
    EXPECT_NEAR(ball->Direction.y, -0.2f, 1e-5f);
    EXPECT_NEAR(Velocity().y, -0.2f * 20.0f, 1e-3f);
}

// Its pause between counted wall touches must not outlive the flight: a ball that went home
// (switched off) within a second of a wall touch would never count a wall again.
TEST_F(BallTest, ABallSwitchedOffRightAfterAWallTouchCountsWallsInItsNextFlight) {
    Throw({0.0f, 0.0f}, Vec2{1.0f, 0.0f});
    ASSERT_TRUE(RunUntil([&] { return ball->count == 1; }, 2.0f));
    ball->gameObject().SetActive(false);
    Throw({0.0f, 0.0f}, Vec2{1.0f, 0.0f});
    EXPECT_TRUE(RunUntil([&] { return ball->count == 2; }, 3.0f));
}

TEST_F(BallTest, OnlyTheLowerCaseWallTagCounts) {
    // Two posts tagged "Wall" (the layer's name, not the tag) on either side of the ball.
    Box({-1.0f, 0.0f}, {0.2f, 2.0f}, "Wall", "Wall");
    Box({1.0f, 0.0f}, {0.2f, 2.0f}, "Wall", "Wall");
    Throw({0.0f, 0.0f}, Vec2{1.0f, 0.0f});
    Seconds(3.0f);
    EXPECT_LT(std::fabs(ball->transform().position().x), 1.0f);  // it bounced between them
    EXPECT_EQ(ball->count, 0);
}

TEST_F(BallTest, EighteenSecondsInTheAirRescueEvenWhileHittingBricks) {
    // Up and down between the ceiling and a brick-tagged slab: the slab resets the wall count.
    const float slabY = CeilingBottom() - 2.0f;
    Box({0.0f, slabY}, {3.0f, 0.2f}, Ferrowind::Glimra::Constants::HITABLE_TAG);
    Throw({0.0f, slabY + 0.5f}, Vec2{0.0f, 1.0f});
    Seconds(17.9f);
    EXPECT_EQ(ball->Speed, 15.0f);
    Seconds(0.2f);
    EXPECT_EQ(ball->Speed, 20.0f);
    EXPECT_EQ(ball->offsetDirection, Vec3(0.0f, -0.2f, 0.0f));
    Seconds(18.0f);
    EXPECT_EQ(ball->Speed, 25.0f);
    // The bias is set again, not added up.
    EXPECT_EQ(ball->offsetDirection, Vec3(0.0f, -0.2f, 0.0f));
    EXPECT_FALSE(ball->hasGrounded);
}

TEST_F(BallTest, ALastingContactIsReflectedAgainUnlessItIsOnTheWallLayer) {
    struct Case {
        const char* layer;
        bool reflectsAgain;
    };
    for (const Case c : {Case{"Default", true}, Case{"Wall", false}}) {
        SCOPED_TRACE(c.layer);
        // A long slab the ball slides along, touching its top.
        engine::BoxCollider& slab = Box({0.0f, 0.0f}, {4.0f, 0.2f}, "Untagged", c.layer);
        const float radius = 0.08f * player->BallScale;
        ball->timeStayCollide = 0.0f;
        Throw({-1.8f, 0.1f + radius + 0.002f}, Vec2{1.0f, 0.0f}, 2.0f);
        float most = 0.0f;
        bool wrapped = false;
        float previous = 0.0f;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            most = std::max(most, ball->timeStayCollide);
            if (ball->timeStayCollide < previous) wrapped = true;
            previous = ball->timeStayCollide;
        }
        if (c.reflectsAgain) {
            EXPECT_TRUE(wrapped);
            EXPECT_GT(most, 0.25f);
            EXPECT_LE(most, 0.3f + 1e-4f);
        } else {
            EXPECT_EQ(most, 0.0f);
        }
        ball->gameObject().SetActive(false);
        world.Destroy(slab.gameObject());
        Frames(1);
    }
}

TEST_F(BallTest, BrickContactHitsTheBrickResetsTheCountAndSounds) {
    GameManager* gm = scene.gameManager;
    if (gm == nullptr || gm->brickTemplates.empty())
        GTEST_SKIP() << "no brick templates in this scene";
    ASSERT_NE(Ferrowind::Glimra::AudioManager::instance, nullptr);
    engine::GameObject& brick = world.Instantiate(gm->brickTemplates[0]);
    brick.transform().SetLocalScale(brick.transform().localScale() * (gm->stepX * 0.95f));
    brick.transform().SetPosition({0.0f, 0.0f, 0.0f});
    auto* cell = brick.GetComponent<Ferrowind::Glimra::Cell>();
    ASSERT_NE(cell, nullptr);
    cell->_count = 1;
    cell->SetCount(1);
    int destroyed = 0;
    cell->OnDestroyedByBall.Add([&](Ferrowind::Glimra::IHitableByBall*) { ++destroyed; });
    ball->count = 5;
    const auto sounds = ball->source->oneShotCount();
    Throw({0.0f, -2.0f}, Vec2{0.0f, 1.0f});
    ASSERT_TRUE(RunUntil([&] { return ball->Direction.y < 0.0f; }, 1.0f));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(ball->count, 0);
    EXPECT_EQ(ball->source->oneShotCount(), sounds + 1);
    EXPECT_EQ(ball->source->lastClip(), ball->hitBrick.get());
    // Headless: played on no device, so never synthesised.
    EXPECT_FALSE(ball->hitBrick->synthesised());
}

}  // namespace
}  // namespace launchertest
