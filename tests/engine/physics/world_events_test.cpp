// Event bookkeeping of the collision world: which pairs are reported, when and in what order.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/shape_geometry.h"
#include "tests/engine/physics/board_layout.h"
#include "tests/engine/physics/world_fixture.h"

namespace engine::physics {
namespace {

using testing::Count;
using testing::Has;
using testing::kBallRadius;
using testing::kBrickHalf;
using testing::MakeBody;
using testing::Scene;
using testing::Solid;
using testing::Trigger;

TEST(TriggerEvents, KinematicSolidBrickTeleportedOntoKinematicTrigger) {
    Scene s;
    // Clear of the walls and the floor, so only the brick can reach it.
    BodyId launcher = s.world.CreateBody(MakeBody(BodyType::Kinematic, {2.8f, 0.4f}));
    ShapeId zone = s.world.AddBox(launcher, {}, {2.7f, 0.2f}, 0.0f, Trigger());
    ShapeId brick = s.Brick(BodyType::Kinematic, {2.8f, 5.0f});
    EXPECT_EQ(Count(s.Step(), EventKind::TriggerBegin), 0);

    s.world.SetTransform(s.BodyOf(brick), {2.8f, 0.5f}, 0.0f);
    auto events = s.Step();
    ASSERT_EQ(Count(events, EventKind::TriggerBegin), 1);
    EXPECT_EQ(events[0].a, zone);  // the trigger is always `a`
    EXPECT_EQ(events[0].b, brick);

    // Neither moves now: the pair simply goes on, it does not end.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(s.Step().empty());
    s.world.SetTransform(launcher, {2.8f, 0.41f}, 0.0f);  // a nudge that keeps them overlapping
    EXPECT_TRUE(s.Step().empty());

    s.world.SetTransform(s.BodyOf(brick), {2.8f, 4.0f}, 0.0f);
    events = s.Step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::TriggerEnd);
}

TEST(TriggerEvents, KinematicTriggerSlidOntoStaticFloor) {
    Scene s;
    BodyId pickup = s.world.CreateBody(MakeBody(BodyType::Kinematic, {1.2f, 1.0f}));
    ShapeId ring = s.world.AddCircle(pickup, {}, 0.2f, Trigger());
    int begins = 0, stepOfBegin = -1;
    for (int i = 0; i < 40; ++i) {
        // The board slides down in small steps, as the slide animation does, and stops with
        // the ring's centre on the floor's top face; the pair then simply goes on.
        float y = std::max(1.025f - 0.05f * static_cast<float>(i), 0.0f);
        s.world.SetTransform(pickup, {1.2f, y}, 0.0f);
        auto events = s.Step();
        if (Has(events, EventKind::TriggerBegin, ring, s.floor)) {
            ++begins;
            stepOfBegin = i;
        }
        EXPECT_FALSE(Has(events, EventKind::TriggerEnd, ring, s.floor));
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(stepOfBegin, 17);  // first overlap: centre 1.025 - 0.85 = 0.175 < radius
}

TEST(TriggerEvents, DynamicBallEntersKinematicTriggerOnce) {
    // A ball that lands and stays inside (no bounce), and one that bounces off the floor and
    // leaves: each enters once; only the second leaves, once, when its edge clears the zone.
    struct Case {
        float restitution;
        int ends;
        int stepOfEnd;
    };
    const Case cases[] = {{0.0f, 0, -1}, {1.0f, 1, 202}};
    for (const Case& c : cases) {
        Scene s;
        BodyId launcher = s.world.CreateBody(MakeBody(BodyType::Kinematic, {2.8f, 0.3f}));
        ShapeId zone = s.world.AddBox(launcher, {}, {2.7f, 0.3f}, 0.0f, Trigger());
        ShapeId ball = s.Ball({1.0f, 2.0f}, {0.0f, -1.5f}, Solid(c.restitution));
        int begins = 0, ends = 0, stepOfEnd = -1;
        for (int i = 0; i < 300; ++i) {
            auto events = s.Step();
            begins += Has(events, EventKind::TriggerBegin, zone, ball);
            if (Has(events, EventKind::TriggerEnd, zone, ball)) {
                ++ends;
                stepOfEnd = i;
            }
        }
        EXPECT_EQ(begins, 1) << c.restitution;
        EXPECT_EQ(ends, c.ends) << c.restitution;
        // Down 1.93 to the floor, up 0.6 to where its edge leaves: 2.53 / 1.5 * 120 steps.
        if (c.stepOfEnd >= 0) {
            EXPECT_NEAR(stepOfEnd, c.stepOfEnd, 1) << c.restitution;
        }
    }
}

TEST(TriggerEvents, FastBallPassingThroughThinTriggerWithinOneStep) {
    Scene s;
    BodyId line = s.world.CreateBody(MakeBody(BodyType::Kinematic, {2.8f, 3.0f}));
    ShapeId destroyer = s.world.AddBox(line, {}, {2.8f, 0.02f}, 0.0f, Trigger());
    ShapeId ball = s.Ball({2.0f, 2.6f}, {0.0f, 90.0f});  // 0.75 units per step
    auto events = s.Step();
    ASSERT_TRUE(Has(events, EventKind::TriggerBegin, destroyer, ball));
    EXPECT_GT(s.world.GetPosition(s.BodyOf(ball)).y, 3.1f);
    events = s.Step();
    EXPECT_TRUE(Has(events, EventKind::TriggerEnd, destroyer, ball));
}

TEST(TriggerEvents, FallingTriggerCircleMeetsFloorThenRestsAsSolid) {
    Scene s;
    s.world.SetGravity({0.0f, -9.8f});
    ShapeId green = s.Ball({3.0f, 2.0f}, {}, Trigger(0, 0.0f), 1.0f);
    BodyId body = s.BodyOf(green);
    int step = 0;
    bool met = false;
    for (; step < 200 && !met; ++step) met = Has(s.Step(), EventKind::TriggerBegin, s.floor, green);
    ASSERT_TRUE(met);
    EXPECT_LT(s.world.GetPosition(body).y, kBallRadius + 0.01f);

    s.world.SetTrigger(green, false);
    auto events = s.Step();
    EXPECT_TRUE(Has(events, EventKind::TriggerEnd, s.floor, green));
    EXPECT_TRUE(Has(events, EventKind::ContactBegin, s.floor, green));
    for (int i = 0; i < 120; ++i) {
        events = s.Step();
        ASSERT_EQ(events.size(), 1u) << "step " << i;
        EXPECT_EQ(events[0].kind, EventKind::ContactStay);
        // The normal points from a to b, so from the older floor up toward the ball.
        EXPECT_EQ(events[0].a, s.floor);
        EXPECT_NEAR(events[0].normal.y, 1.0f, 1e-4f);
    }
    Vec2 p = s.world.GetPosition(body);
    EXPECT_NEAR(p.y, kBallRadius, 0.005f);  // resting on the floor's top face, not sunk in
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    EXPECT_LT(s.world.GetLinearVelocity(body).Length(), 1e-3f);
}

TEST(ContactEvents, BeginStayEndWhileSlidingAlongFloor) {
    Scene s;
    s.world.SetGravity({0.0f, -9.8f});
    BodyId ledgeBody = s.world.CreateBody(MakeBody(BodyType::Static, {1.5f, 3.0f}));
    ShapeId ledge = s.world.AddBox(ledgeBody, {}, {1.0f, 0.1f}, 0.0f, {});
    ShapeId ball = s.Ball({1.0f, 3.1f + kBallRadius + 0.05f}, {2.0f, 0.0f}, Solid(0.0f), 1.0f);
    std::vector<EventKind> seen;
    for (int i = 0; i < 120; ++i)
        for (const PhysicsEvent& e : s.Step())
            if ((e.a == ledge && e.b == ball) || (e.a == ball && e.b == ledge))
                seen.push_back(e.kind);
    // One begin, stays while it slides (no flicker), one end when it drops off the ledge.
    ASSERT_GE(seen.size(), 10u);
    EXPECT_EQ(seen.front(), EventKind::ContactBegin);
    EXPECT_EQ(seen.back(), EventKind::ContactEnd);
    for (std::size_t i = 1; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen[i], EventKind::ContactStay) << i;
}

TEST(ContactEvents, ImpactsWithinOneStepAreReportedInTimeOrder) {
    {
        Scene s;
        ShapeId near = s.Brick(BodyType::Static, {4.0f, 3.0f});
        ShapeId far = s.Brick(BodyType::Static, {2.0f, 6.0f});
        // Created first, but 0.2 away at 40 u/s: hits at 60% of the step.
        ShapeId late = s.Ball({2.0f, 6.0f - kBrickHalf - kBallRadius - 0.2f}, {0.0f, 40.0f});
        // Created second, 0.01 away at 60 u/s: hits at 2% of the step.
        ShapeId early = s.Ball({4.0f - kBrickHalf - kBallRadius - 0.01f, 3.0f}, {60.0f, 0.0f});
        auto events = s.Step();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_TRUE(Has({events[0]}, EventKind::ContactBegin, early, near));
        EXPECT_TRUE(Has({events[1]}, EventKind::ContactBegin, late, far));
    }
    {
        // One ball, two impacts in one step: the right wall, then the brick it bounces into.
        // The ball travels 0.5 in x this step: 0.02 to the wall, 0.3 back to the brick's
        // face, then 0.18 toward the wall again, too little to reach it a second time.
        Scene s;
        const float y = 1.5f;
        const float wallX = 5.6f - kBallRadius;  // where the centre meets the right wall
        ShapeId brick =
            s.Brick(BodyType::Static, {wallX - 0.3f - kBallRadius - kBrickHalf, y - 0.2f});
        ShapeId ball = s.Ball({wallX - 0.02f, y}, {60.0f, -60.0f});
        auto events = s.Step();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_TRUE(Has({events[0]}, EventKind::ContactBegin, ball, s.right));
        EXPECT_TRUE(Has({events[1]}, EventKind::ContactBegin, ball, brick));
        Vec2 v = s.world.GetLinearVelocity(s.BodyOf(ball));
        EXPECT_NEAR(v.x, 60.0f, 1e-3f);  // reflected twice in x
        EXPECT_NEAR(v.y, -60.0f, 1e-3f);
        Vec2 p = s.world.GetPosition(s.BodyOf(ball));
        EXPECT_NEAR(p.x, wallX - 0.3f + 0.18f, 1e-3f);
        EXPECT_NEAR(p.y, y - 0.5f, 1e-3f);
    }
}

TEST(ContactEvents, ContactsEndedSinceTheLastStepComeBeforeItsNewOnes) {
    Scene s;
    ShapeId first = s.Brick(BodyType::Static, {4.0f, 3.0f});
    ShapeId second = s.Brick(BodyType::Static, {2.0f, 6.0f});
    // Hits its brick at 2% of the first step and is well clear of it by the second.
    ShapeId bouncer = s.Ball({4.0f - kBrickHalf - kBallRadius - 0.01f, 3.0f}, {60.0f, 0.0f});
    // 1/3 a step: reaches its brick at 80% of the second step.
    ShapeId latecomer = s.Ball({2.0f, 6.0f - kBrickHalf - kBallRadius - 0.6f}, {0.0f, 40.0f});
    auto events = s.Step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(Has(events, EventKind::ContactBegin, bouncer, first));
    events = s.Step();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(Has({events[0]}, EventKind::ContactEnd, bouncer, first));
    EXPECT_TRUE(Has({events[1]}, EventKind::ContactBegin, latecomer, second));
}

TEST(ContactEvents, ReflectionKeepsSpeedAndScalesNormalPartByRestitution) {
    struct Case {
        float ballRestitution, wallRestitution, expectedVy;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 10.0f}, {0.5f, 1.0f, 5.0f}, {1.0f, 0.25f, 2.5f}, {0.0f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        Scene s;
        BodyId wb = s.world.CreateBody(MakeBody(BodyType::Static, {2.8f, 1.0f}));
        s.world.AddBox(wb, {}, {2.0f, 0.1f}, 0.0f, Solid(c.wallRestitution));
        ShapeId ball =
            s.Ball({2.0f, 1.1f + kBallRadius + 0.04f}, {6.0f, -10.0f}, Solid(c.ballRestitution));
        auto events = s.Step();
        ASSERT_EQ(Count(events, EventKind::ContactBegin), 1);
        Vec2 v = s.world.GetLinearVelocity(s.BodyOf(ball));
        EXPECT_NEAR(v.x, 6.0f, 1e-4f);
        EXPECT_NEAR(v.y, c.expectedVy, 1e-3f);
        // The rest of the step is travelled after the bounce, not lost.
        Vec2 p = s.world.GetPosition(s.BodyOf(ball));
        EXPECT_NEAR(p.x, 2.0f + 6.0f * testing::kDt, 1e-4f);
        EXPECT_GE(p.y, 1.1f + kBallRadius - 1e-4f);
    }
}

// An impact in the very last part of a step: the ball still turns and reports the contact,
// and does not move on after it within that step.
TEST(ContactEvents, ImpactAtTheEndOfAStepStillReflects) {
    Scene s;
    const float speed = 12.0f;  // 0.1 a step
    const float gap = speed * testing::kDt * (1.0f - 5.0e-7f);
    const ShapeId ball = s.Ball({1.0f, kBallRadius + gap}, {0.0f, -speed});
    const auto events = s.Step();
    EXPECT_TRUE(Has(events, EventKind::ContactBegin, ball, s.floor));
    EXPECT_GT(s.world.GetLinearVelocity(s.BodyOf(ball)).y, 0.0f);
    EXPECT_NEAR(s.world.GetPosition(s.BodyOf(ball)).y, kBallRadius, 1.0e-3f);
}

TEST(ContactEvents, KinematicBrickSlidOntoBallPushesItOut) {
    Scene s;
    ShapeId ball = s.Ball({2.0f, 3.0f}, {});
    ShapeId brick = s.Brick(BodyType::Kinematic, {2.0f, 4.5f});
    s.Step();
    const float bottom = 3.0f + kBallRadius - 0.03f;  // 0.03 deep into the ball
    s.world.SetTransform(s.BodyOf(brick), {2.0f, bottom + kBrickHalf}, 0.0f);
    auto events = s.Step();
    EXPECT_TRUE(Has(events, EventKind::ContactBegin, brick, ball));
    Vec2 p = s.world.GetPosition(s.BodyOf(ball));
    EXPECT_LE(p.y + kBallRadius - bottom, 0.01f);
    EXPECT_NEAR(p.x, 2.0f, 1e-4f);
}

TEST(Filtering, LayerMatrixKeepsBallsApartAndFiltersTriggers) {
    Scene s;
    constexpr int kBalls = 1, kPickups = 2;
    s.world.SetLayerCollision(kBalls, kBalls, false);
    s.world.SetLayerCollision(kPickups, kBalls, false);
    EXPECT_FALSE(s.world.LayersCollide(kBalls, kBalls));
    EXPECT_FALSE(s.world.LayersCollide(kBalls, kPickups));
    EXPECT_TRUE(s.world.LayersCollide(kBalls, 0));
    ShapeId a = s.Ball({1.0f, 3.0f}, {5.0f, 0.0f}, Solid(1.0f, kBalls));
    ShapeId b = s.Ball({2.0f, 3.0f}, {-5.0f, 0.0f}, Solid(1.0f, kBalls));
    BodyId pb = s.world.CreateBody(MakeBody(BodyType::Kinematic, {1.5f, 3.0f}));
    s.world.AddCircle(pb, {}, 0.2f, Trigger(kPickups));
    // A quarter second: they cross at x = 1.5 (inside the pick-up) and stop short of the walls.
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(s.Step().empty()) << "step " << i;
    // They passed straight through each other.
    EXPECT_GT(s.world.GetPosition(s.BodyOf(a)).x, 2.2f);
    EXPECT_LT(s.world.GetPosition(s.BodyOf(b)).x, 0.8f);

    // Turned back on, two dynamic balls do report touching.
    s.world.SetLayerCollision(kBalls, kBalls, true);
    s.world.SetTransform(s.BodyOf(a), {1.0f, 5.0f}, 0.0f);
    s.world.SetTransform(s.BodyOf(b), {1.0f + 2.0f * kBallRadius - 0.01f, 5.0f}, 0.0f);
    s.world.SetLinearVelocity(s.BodyOf(a), {});
    s.world.SetLinearVelocity(s.BodyOf(b), {});
    EXPECT_TRUE(Has(s.Step(), EventKind::ContactBegin, a, b));

    // Moved to a layer balls ignore, the pair ends; back on the ball layer, it begins again.
    s.world.SetLayer(b, kPickups);
    EXPECT_TRUE(Has(s.Step(), EventKind::ContactEnd, a, b));
    s.world.SetLayer(b, kBalls);
    EXPECT_TRUE(Has(s.Step(), EventKind::ContactBegin, a, b));
    // Switched off, a ball touches nothing; switched on again, it does.
    s.world.SetEnabled(s.BodyOf(b), false);
    EXPECT_TRUE(Has(s.Step(), EventKind::ContactEnd, a, b));
    s.world.SetEnabled(s.BodyOf(b), true);
    EXPECT_TRUE(Has(s.Step(), EventKind::ContactBegin, a, b));
}

// Only a ball moves: a dynamic body shaped otherwise (a box, an off-centre circle) keeps its
// place and velocity, and a ball flying at it still meets it.
TEST(Contract, DynamicBodiesOtherThanABallStayPut) {
    Scene s;
    BodyId box = s.world.CreateBody(MakeBody(BodyType::Dynamic, {2.0f, 3.0f}, {4.0f, 0.0f}, 1.0f));
    const ShapeId boxShape = s.world.AddBox(box, {}, {0.2f, 0.2f}, 0.0f, {});
    BodyId offset = s.world.CreateBody(MakeBody(BodyType::Dynamic, {4.0f, 3.0f}, {0.0f, -4.0f}));
    s.world.AddCircle(offset, {0.1f, 0.0f}, kBallRadius, {});
    const ShapeId ball = s.Ball({1.0f, 3.0f}, {5.0f, 0.0f});
    bool met = false;
    for (int i = 0; i < 30; ++i)
        met = Has(s.Step(), EventKind::ContactBegin, ball, boxShape) || met;
    EXPECT_TRUE(met);
    EXPECT_EQ(s.world.GetPosition(box), (Vec2{2.0f, 3.0f}));
    EXPECT_EQ(s.world.GetLinearVelocity(box), (Vec2{4.0f, 0.0f}));
    EXPECT_EQ(s.world.GetPosition(offset), (Vec2{4.0f, 3.0f}));
}

// Two moving boxes report touching once they are within the contact margin on every axis,
// with the reference's normal (its polygon manifold, each skin half the margin). Facing
// boxes touch at the ends of the shared stretch of face; the reference's skin widens the
// faces, moving its points out by up to the margin. Boxes that meet only at their corners
// share no stretch of face: they touch with no point, where that skin gives the reference two.
TEST(Contract, MovingBoxesTouchWithinTheMarginFacingTheReferencesNormal) {
    struct Case {
        const char* name;
        Vec2 offset;  // of the second box's centre from the first's
        bool touching;
        int points;
    };
    const float h = 0.3f, gap = 0.003f;  // the margin is 0.005
    const Case cases[] = {
        {"faces within the margin", {2.0f * h + gap, 0.1f}, true, 2},
        {"faces pressed in", {-0.2f, 2.0f * h - gap}, true, 2},
        {"corners within the margin", {2.0f * h + gap, 2.0f * h + gap}, true, 0},
        {"faces beyond the margin", {2.0f * h + 2.0f * gap, 0.0f}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        const Vec2 at{2.0f, 3.0f};
        const ShapeId a = s.world.AddBox(s.world.CreateBody(MakeBody(BodyType::Dynamic, at)), {},
                                         {h, h}, 0.0f, {});
        const ShapeId b = s.world.AddBox(
            s.world.CreateBody(MakeBody(BodyType::Dynamic, at + c.offset)), {}, {h, h}, 0.0f, {});
        const std::vector<PhysicsEvent> events = s.Step();
        const auto touch = std::find_if(events.begin(), events.end(), [&](const PhysicsEvent& e) {
            return e.kind == EventKind::ContactBegin && e.a == a && e.b == b;
        });
        ASSERT_EQ(touch != events.end(), c.touching);
        if (!c.touching) continue;
        EXPECT_EQ(touch->pointCount, c.points);

        const float margin = s.world.GetContactMargin();
        b2PolygonShape boxA, boxB;
        boxA.SetAsBox(h, h);
        boxB.SetAsBox(h, h);
        boxA.m_radius = boxB.m_radius = 0.5f * margin;
        b2Transform ta, tb;
        ta.Set({at.x, at.y}, 0.0f);
        tb.Set({at.x + c.offset.x, at.y + c.offset.y}, 0.0f);
        b2Manifold m;
        b2CollidePolygons(&m, &boxA, ta, &boxB, tb);
        ASSERT_EQ(m.pointCount, 2);
        b2WorldManifold wm;
        wm.Initialize(&m, ta, boxA.m_radius, tb, boxB.m_radius);
        EXPECT_LT((touch->normal - Vec2{wm.normal.x, wm.normal.y}).Length(), 1e-5f);
        for (int i = 0; i < touch->pointCount; ++i) {
            const auto near = [&](const b2Vec2& q) {
                return (touch->points[i] - Vec2{q.x, q.y}).Length() <= margin * 1.001f;
            };
            EXPECT_TRUE(near(wm.points[0]) || near(wm.points[1])) << i;
        }
    }
}

TEST(Lifetime, DestroyedOrDisabledBodiesEndTheirContacts) {
    Scene s;
    s.world.SetGravity({0.0f, -9.8f});
    ShapeId resting = s.Ball({1.0f, kBallRadius + 0.001f}, {}, Solid(0.0f), 1.0f);
    ShapeId other = s.Ball({3.0f, kBallRadius + 0.001f}, {}, Solid(0.0f), 1.0f);
    BodyId zoneBody = s.world.CreateBody(MakeBody(BodyType::Kinematic, {1.0f, 0.3f}));
    ShapeId zone = s.world.AddBox(zoneBody, {}, {0.5f, 0.3f}, 0.0f, Trigger());
    auto events = s.Step();
    EXPECT_TRUE(Has(events, EventKind::ContactBegin, s.floor, resting));
    EXPECT_TRUE(Has(events, EventKind::TriggerBegin, zone, resting));
    EXPECT_TRUE(Has(s.Step(), EventKind::ContactStay, s.floor, resting));

    BodyId restingBody = s.BodyOf(resting);
    s.world.DestroyBody(restingBody);
    EXPECT_FALSE(s.world.IsValid(restingBody));
    EXPECT_FALSE(s.world.IsValid(resting));
    events = s.Step();
    EXPECT_TRUE(Has(events, EventKind::ContactEnd, s.floor, resting));
    EXPECT_TRUE(Has(events, EventKind::TriggerEnd, zone, resting));
    EXPECT_TRUE(Has(events, EventKind::ContactStay, s.floor, other));
    // A new body in the freed slot gets a fresh id.
    BodyId reborn = s.world.CreateBody({});
    EXPECT_NE(reborn, restingBody);
    EXPECT_FALSE(s.world.IsValid(restingBody));

    s.world.SetEnabled(s.floorBody, false);
    events = s.Step();
    EXPECT_TRUE(Has(events, EventKind::ContactEnd, s.floor, other));
    s.world.SetEnabled(s.floorBody, true);
    s.world.SetTransform(s.BodyOf(other), {3.0f, kBallRadius + 0.001f}, 0.0f);
    EXPECT_TRUE(Has(s.Step(), EventKind::ContactBegin, s.floor, other));
}

TEST(RayCasts, NearestHitWithMaskNormalsAndInsideStarts) {
    Scene s;
    constexpr int kBricks = 3, kPickups = 4;
    ShapeId brick = s.Brick(BodyType::Static, {2.8f, 4.0f}, Solid(1.0f, kBricks));
    BodyId pb = s.world.CreateBody(MakeBody(BodyType::Kinematic, {2.8f, 2.0f}));
    ShapeId pickup = s.world.AddCircle(pb, {}, 0.2f, Trigger(kPickups));
    std::uint32_t all = ~0u;
    std::uint32_t bricksOnly = (1u << kBricks) | 1u;

    auto hit = s.world.RayCast({2.8f, 0.5f}, {0.0f, 3.0f}, all);  // direction need not be unit
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape, pickup);  // triggers are hit too
    EXPECT_NEAR(hit->distance, 1.3f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, -1.0f, 1e-4f);

    hit = s.world.RayCast({2.8f, 0.5f}, {0.0f, 1.0f}, bricksOnly);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape, brick);
    EXPECT_NEAR(hit->point.y, 4.0f - kBrickHalf, 1e-4f);

    // Starting inside the brick: it is ignored and the top wall is found.
    hit = s.world.RayCast({2.8f, 4.0f}, {0.0f, 1.0f}, all);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape, s.top);
    EXPECT_NEAR(hit->point.y, testing::kFieldHeight, 1e-4f);

    // A slanted ray off a brick face: the normal faces back toward the origin side.
    hit = s.world.RayCast({0.5f, 4.1f}, {1.0f, 0.05f}, bricksOnly);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape, brick);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);

    EXPECT_FALSE(s.world.RayCast({2.8f, 0.5f}, {0.0f, 1.0f}, 1u << 9));
    EXPECT_FALSE(s.world.RayCast({2.8f, 0.5f}, {0.0f, 0.0f}, all));
}

// The ray cast walks the broad phase's cells; it must find what a look at every shape finds:
// the game's board with flying balls, a pick-up, a switched-off brick and a brick slid after
// the grid was built, rays from inside and outside the field, along the axes too, with and
// without the balls' layer. Also with a floor too wide to spread over cells (kept aside) and
// with a post so far off that the grid takes coarser cells.
TEST(RayCasts, TheCellWalkFindsWhatEveryShapeWouldGive) {
    struct Known {
        ShapeId id;
        WorldShape shape;
        int layer;
        bool enabled = true;
    };
    constexpr int kBrickLayer = 3, kBallLayer = 1, kPickupLayer = 4;
    enum class Extra { None, WideFloor, FarPost };
    for (const Extra extra : {Extra::None, Extra::WideFloor, Extra::FarPost}) {
        SCOPED_TRACE(static_cast<int>(extra));
        const auto board = engine::physics::testing::MakeGameBoard(42, 2024);
        CollisionWorld world(0.8f);
        std::vector<Known> known;
        auto polygon = [&](const std::vector<Vec2>& pts, BodyType type, int layer) -> Known& {
            ShapeDef def;
            def.layer = layer;
            BodyId body = world.CreateBody(MakeBody(type, {}));
            known.push_back({world.AddPolygon(body, pts, def),
                             WorldShape::Polygon(pts.data(), static_cast<int>(pts.size())), layer});
            return known.back();
        };
        for (const auto& pts : board.walls) polygon(pts, BodyType::Static, 0);
        for (const auto& pts : board.bricks) polygon(pts, BodyType::Static, kBrickLayer);
        if (extra == Extra::WideFloor)  // 100 cells across, under the field
            polygon(engine::physics::testing::BoxPoints({0.0f, -6.0f}, {40.0f, 0.1f}),
                    BodyType::Static, 0);
        if (extra == Extra::FarPost)  // 300 units off: 380 x 380 cells of 0.8 would be too many
            polygon(engine::physics::testing::BoxPoints({300.0f, 300.0f}, {0.5f, 0.5f}),
                    BodyType::Static, 0);
        std::mt19937 rng(5);
        auto uniform = [&](float lo, float hi) {
            return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
        };
        for (int i = 0; i < 60; ++i) {
            const Vec2 at = board.freeCells[rng() % board.freeCells.size()] +
                            Vec2{uniform(-0.2f, 0.2f), uniform(-0.2f, 0.2f)};
            BodyDef def = MakeBody(BodyType::Dynamic, at);
            def.velocity = {uniform(-15.0f, 15.0f), uniform(-15.0f, 15.0f)};
            ShapeDef ball;
            ball.layer = kBallLayer;
            known.push_back({world.AddCircle(world.CreateBody(def), {}, kBallRadius, ball),
                             WorldShape::Circle(at, kBallRadius), kBallLayer});
        }
        {
            const Vec2 at = board.freeCells.back();
            ShapeDef def = Trigger(kPickupLayer);
            known.push_back(
                {world.AddCircle(world.CreateBody(MakeBody(BodyType::Static, at)), {}, 0.3f, def),
                 WorldShape::Circle(at, 0.3f), kPickupLayer});
        }
        Known& off = polygon(board.bricks[3], BodyType::Static, kBrickLayer);
        world.SetEnabled(world.GetBody(off.id), false);
        off.enabled = false;
        // Built, queried (the grid is laid out), then a kinematic brick slides down half a cell.
        const std::vector<Vec2> slid =
            engine::physics::testing::BoxPoints({0.4f, 1.6f}, {0.38f, 0.38f});
        ShapeDef brickDef;
        brickDef.layer = kBrickLayer;
        BodyId slider = world.CreateBody(MakeBody(BodyType::Kinematic, {}));
        ShapeId slidId = world.AddPolygon(slider, slid, brickDef);
        (void)world.RayCast({0.0f, 0.0f}, {0.0f, 1.0f}, ~0u);
        world.SetTransform(slider, {0.0f, -0.4f}, 0.0f);
        std::vector<Vec2> moved = slid;
        for (Vec2& p : moved) p.y -= 0.4f;
        known.push_back({slidId, WorldShape::Polygon(moved.data(), 4), kBrickLayer});

        auto expected = [&](Vec2 origin, Vec2 dir, std::uint32_t mask) {
            std::optional<std::pair<ShapeId, float>> best;
            for (const Known& k : known) {
                if (!k.enabled || !((mask >> k.layer) & 1u)) continue;
                RayResult r;
                if (!RayCastShape(k.shape, origin, dir, 1.0e30f, r)) continue;
                if (!best || r.distance < best->second) best = std::make_pair(k.id, r.distance);
            }
            return best;
        };
        const std::uint32_t masks[] = {~0u, ~(1u << kBallLayer), 1u << kBallLayer,
                                       1u << kBrickLayer};
        const Vec2 axes[] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
        int hits = 0;
        for (int i = 0; i < 4000; ++i) {
            // Mostly inside the field; some from well outside it.
            const float spread = i % 5 == 0 ? 8.0f : 3.0f;
            const Vec2 origin{uniform(-spread, spread), uniform(-spread * 1.6f, spread * 1.6f)};
            const float a = uniform(0.0f, 2.0f * kPi);
            const Vec2 dir = i % 7 == 0 ? axes[i % 4] : Vec2{std::cos(a), std::sin(a)};
            const std::uint32_t mask = masks[i % 4];
            const auto want = expected(origin, dir.Normalized(), mask);
            const auto got = world.RayCast(origin, dir, mask);
            ASSERT_EQ(got.has_value(), want.has_value()) << i;
            if (!got) continue;
            ++hits;
            EXPECT_EQ(got->shape, want->first) << i;
            EXPECT_EQ(got->distance, want->second) << i;
        }
        EXPECT_GT(hits, 2000);
    }
}

}  // namespace
}  // namespace engine::physics
