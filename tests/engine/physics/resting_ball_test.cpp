// A ball lying still under gravity repeats the same step: the world replays it instead of
// working it out again. Replayed steps must be the very steps it would have worked out, and
// any change that could alter the step must end the replay.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/physics/world_fixture.h"

namespace engine::physics {
namespace {

using testing::kBallRadius;
using testing::kBrickHalf;
using testing::MakeBody;
using testing::Scene;
using testing::Solid;
using testing::Trigger;

// Balls that come to rest: on the floor, wedged in a corner, on a brick, and one falling
// onto the floor later; all with no bounce, as the game's green balls have.
struct RestingScene : Scene {
    std::vector<ShapeId> balls;
    ShapeId brick;
    BodyId farAway;
    ShapeId farTrigger;

    RestingScene() {
        world.SetGravity({0.0f, -9.8f});
        brick = Brick(BodyType::Static, {3.0f, 2.0f});
        balls.push_back(Ball({1.0f, 0.3f}, {}, Solid(0.0f), 1.2f));
        balls.push_back(Ball({kBallRadius + 0.05f, 0.5f}, {-2.0f, 0.0f}, Solid(0.0f), 1.2f));
        balls.push_back(Ball({3.0f, 2.0f + kBrickHalf + 0.2f}, {}, Solid(0.0f), 1.2f));
        balls.push_back(Ball({4.5f, 4.0f}, {}, Solid(0.0f), 1.2f));
        // Nothing reaches it: switching it back and forth changes no step's outcome.
        farAway = world.CreateBody(MakeBody(BodyType::Static, {40.0f, 40.0f}));
        farTrigger = world.AddBox(farAway, {}, {0.1f, 0.1f}, 0.0f, Trigger());
    }
};

bool SameBits(Vec2 a, Vec2 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameEvents(const std::vector<PhysicsEvent>& a, const std::vector<PhysicsEvent>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const PhysicsEvent& x = a[i];
        const PhysicsEvent& y = b[i];
        if (x.kind != y.kind || !(x.a == y.a) || !(x.b == y.b) || !SameBits(x.normal, y.normal) ||
            x.pointCount != y.pointCount || !SameBits(x.points[0], y.points[0]))
            return false;
    }
    return true;
}

TEST(RestingBalls, ReplayedStepsAreTheStepsWorkedOut) {
    // The second world flips a trigger nobody can reach before every step, which ends every
    // replay: it works out each step afresh. Both must agree to the bit.
    RestingScene replayed, workedOut;
    int stays = 0;
    for (int step = 0; step < 400; ++step) {
        workedOut.world.SetTrigger(workedOut.farTrigger, false);
        workedOut.world.SetTrigger(workedOut.farTrigger, true);
        const auto a = replayed.Step();
        const auto b = workedOut.Step();
        ASSERT_TRUE(SameEvents(a, b)) << "step " << step;
        for (std::size_t i = 0; i < replayed.balls.size(); ++i) {
            const BodyId ra = replayed.BodyOf(replayed.balls[i]);
            const BodyId wa = workedOut.BodyOf(workedOut.balls[i]);
            ASSERT_TRUE(SameBits(replayed.world.GetPosition(ra), workedOut.world.GetPosition(wa)))
                << "ball " << i << " step " << step;
            ASSERT_TRUE(SameBits(replayed.world.GetLinearVelocity(ra),
                                 workedOut.world.GetLinearVelocity(wa)))
                << "ball " << i << " step " << step;
        }
        stays += testing::Count(a, EventKind::ContactStay);
    }
    EXPECT_GT(stays, 1000);  // the balls did lie still and touching, step after step
}

// A ball lying among more touches than a replay keeps (the floor and four pick-ups) is
// worked out afresh every step, with the same outcome as ever. It is the last body made, so
// a record overrunning its touches would run off the end of the records.
TEST(RestingBalls, ABallWithMoreTouchesThanAReplayKeepsIsWorkedOutAsEver) {
    struct Crowded : Scene {
        ShapeId ball, farTrigger;
        std::vector<ShapeId> pickUps;
        Crowded() {
            world.SetGravity({0.0f, -9.8f});
            const BodyId far = world.CreateBody(MakeBody(BodyType::Static, {40.0f, 40.0f}));
            farTrigger = world.AddBox(far, {}, {0.1f, 0.1f}, 0.0f, Trigger());
            for (const float dx : {-0.06f, -0.02f, 0.02f, 0.06f}) {
                const BodyId p = world.CreateBody(MakeBody(BodyType::Static, {2.0f + dx, 0.05f}));
                pickUps.push_back(world.AddCircle(p, {}, 0.1f, Trigger()));
            }
            ball = Ball({2.0f, 0.3f}, {}, Solid(0.0f), 1.2f);
        }
    };
    Crowded replayed, workedOut;
    int floorStays = 0, pickUpsMet = 0;
    for (int step = 0; step < 120; ++step) {
        workedOut.world.SetTrigger(workedOut.farTrigger, false);
        workedOut.world.SetTrigger(workedOut.farTrigger, true);
        const auto a = replayed.Step();
        ASSERT_TRUE(SameEvents(a, workedOut.Step())) << "step " << step;
        const BodyId ra = replayed.BodyOf(replayed.ball), wa = workedOut.BodyOf(workedOut.ball);
        ASSERT_TRUE(SameBits(replayed.world.GetPosition(ra), workedOut.world.GetPosition(wa)));
        floorStays += testing::Has(a, EventKind::ContactStay, replayed.floor, replayed.ball);
        for (const ShapeId p : replayed.pickUps)
            pickUpsMet += testing::Has(a, EventKind::TriggerBegin, p, replayed.ball);
    }
    EXPECT_GT(floorStays, 90);  // it lay on the floor for most of the run
    EXPECT_EQ(pickUpsMet, 4);   // each pick-up met once, and kept touching
    EXPECT_NEAR(replayed.world.GetPosition(replayed.BodyOf(replayed.ball)).y, kBallRadius, 1e-3f);
}

struct Change {
    const char* name;
    std::function<void(RestingScene&, BodyId ball)> apply;
    bool rises;  // false: falls
};

TEST(RestingBalls, AnyChangeThatAltersTheStepEndsTheReplay) {
    const std::vector<Change> changes = {
        {"floor made a trigger", [](RestingScene& s, BodyId) { s.world.SetTrigger(s.floor, true); },
         false},
        {"floor switched off",
         [](RestingScene& s, BodyId) { s.world.SetEnabled(s.floorBody, false); }, false},
        {"floor moved down",
         [](RestingScene& s, BodyId) {
             s.world.SetTransform(s.floorBody, {2.8f, -1.0f}, 0.0f);
         },
         false},
        {"ball and floor layers no longer meet",
         [](RestingScene& s, BodyId) { s.world.SetLayerCollision(0, 0, false); }, false},
        {"ball thrown up",
         [](RestingScene& s, BodyId ball) {
             s.world.SetLinearVelocity(ball, {0.0f, 3.0f});
         },
         true},
        {"ball's own gravity reversed",
         [](RestingScene& s, BodyId ball) { s.world.SetGravityScale(ball, -1.2f); }, true},
        {"gravity turned upwards",
         [](RestingScene& s, BodyId) {
             s.world.SetGravity({0.0f, 9.8f});
         },
         true},
        {"ball grown into the floor",
         [](RestingScene& s, BodyId ball) {
             s.world.SetScale(ball, {3.0f, 3.0f});
         },
         true},
    };
    for (const Change& change : changes) {
        RestingScene s;
        const BodyId ball = s.BodyOf(s.balls[0]);
        for (int step = 0; step < 60; ++step) s.Step();  // settled on the floor
        const float before = s.world.GetPosition(ball).y;
        change.apply(s, ball);
        for (int step = 0; step < 30; ++step) s.Step();
        const float after = s.world.GetPosition(ball).y;
        if (change.rises)
            EXPECT_GT(after, before + 0.05f) << change.name;
        else
            EXPECT_LT(after, before - 0.05f) << change.name;
    }
}

}  // namespace
}  // namespace engine::physics
