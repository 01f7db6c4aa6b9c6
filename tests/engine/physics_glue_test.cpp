// What behaviours hear from the collision world: contacts with normals pointing away from the
// other collider, lasting contacts, trigger entries for every pairing of body types the
// board relies on, and what happens when objects are destroyed or switched off mid-contact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/physics_components.h"
#include "engine/world.h"

using namespace engine;

namespace {

constexpr float kStep = GameTime::kFixedDeltaTime;  // one frame, one physics step
constexpr float kBall = 0.07f;

struct Heard {
    std::string what;   // enter, stay, exit, trigger, untrigger
    std::string other;  // the other object's name, "" when it was destroyed
    Vec2 normal;
    Vec2 point;
    long long frame = 0;
};

class Listener : public Behaviour {
  public:
    std::vector<Heard> heard;
    std::function<void(Collider&)> onTrigger;

    int Count(const std::string& what, const std::string& other) const {
        int n = 0;
        for (const Heard& h : heard) n += h.what == what && h.other == other;
        return n;
    }
    const Heard* First(const std::string& what) const {
        for (const Heard& h : heard)
            if (h.what == what) return &h;
        return nullptr;
    }

  protected:
    void OnCollisionEnter(const Collision& c) override { Log("enter", c); }
    void OnCollisionStay(const Collision& c) override { Log("stay", c); }
    void OnCollisionExit(const Collision& c) override { Log("exit", c); }
    void OnTriggerEnter(Collider& other) override {
        heard.push_back({"trigger", other.gameObject().name(), {}, {}, world().frame()});
        if (onTrigger) onTrigger(other);
    }
    void OnTriggerExit(Collider& other) override {
        heard.push_back({"untrigger", other.gameObject().name(), {}, {}, world().frame()});
    }

  private:
    void Log(const char* what, const Collision& c) {
        EXPECT_EQ(c.otherCollider != nullptr && &c.otherCollider->gameObject() == &gameObject(),
                  true);
        Heard h{what, c.gameObject ? c.gameObject->name() : "", {}, {}, world().frame()};
        if (c.contactCount > 0) {
            h.normal = c.contacts[0].normal;
            h.point = c.contacts[0].point;
        }
        heard.push_back(h);
    }
};

GameObject& Box(World& w, const char* name, Vec2 at, Vec2 size, bool trigger = false,
                GameObject* parent = nullptr) {
    GameObject& o = w.CreateObject(name, parent);
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>(size).SetTrigger(trigger);
    return o;
}

GameObject& Ball(World& w, const char* name, Vec2 at, Vec2 velocity, float gravity = 0.0f) {
    GameObject& o = w.CreateObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<Rigidbody>(BodyKind::Dynamic, gravity);
    o.AddComponent<CircleCollider>(kBall);
    o.GetComponent<Rigidbody>()->SetVelocity(velocity);
    return o;
}

void Frames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.RunFrame(kStep);
}

TEST(PhysicsGlue, BounceOffFloorNormalsPointAwayFromTheOtherCollider) {
    World w;
    GameObject& floor = Box(w, "floor", {0.0f, -0.05f}, {4.0f, 0.1f});
    auto& floorEar = floor.AddComponent<Listener>();
    GameObject& ball = Ball(w, "ball", {0.3f, 0.5f}, {3.0f, -12.0f});
    auto& ballEar = ball.AddComponent<Listener>();
    Frames(w, 10);  // 0.43 down at 0.1 a step: the bounce is in the fifth step

    ASSERT_EQ(ballEar.Count("enter", "floor"), 1);
    ASSERT_EQ(floorEar.Count("enter", "ball"), 1);
    const Heard& b = *ballEar.First("enter");
    const Heard& f = *floorEar.First("enter");
    EXPECT_NEAR(b.normal.y, 1.0f, 1e-5f);  // the ball is pushed up, away from the floor
    EXPECT_NEAR(f.normal.y, -1.0f, 1e-5f);
    EXPECT_NEAR(b.point.y, 0.0f, 1e-3f);  // on the floor's top face
    EXPECT_EQ(b.frame, f.frame);
    // It bounced clear: one exit, the step after, and no lasting contact.
    EXPECT_EQ(ballEar.Count("exit", "floor"), 1);
    EXPECT_EQ(ballEar.First("exit")->frame, b.frame + 1);
    EXPECT_EQ(ballEar.Count("stay", "floor"), 0);
    // The transform follows the body, and the reflection kept the speed.
    Vec2 v = ball.GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, 3.0f, 1e-4f);
    EXPECT_NEAR(v.y, 12.0f, 1e-4f);
    EXPECT_NEAR(ball.transform().position().y, ball.GetComponent<Rigidbody>()->position().y, 1e-6f);
    EXPECT_GT(ball.transform().position().y, kBall);
}

TEST(PhysicsGlue, RestingBallHearsStayEveryStepThenExitWhenTheBrickIsDestroyed) {
    World w;
    GameObject& brick = Box(w, "brick", {0.0f, 0.0f}, {0.76f, 0.76f});
    GameObject& ball = Ball(w, "ball", {0.0f, 0.38f + kBall + 0.001f}, {}, 1.0f);
    ball.GetComponent<CircleCollider>()->SetRestitution(0.0f);
    w.physics().SetGravity({0.0f, -9.8f});
    auto& ear = ball.AddComponent<Listener>();
    Frames(w, 20);
    EXPECT_EQ(ear.Count("enter", "brick"), 1);
    EXPECT_GE(ear.Count("stay", "brick"), 18);
    EXPECT_EQ(ear.Count("exit", "brick"), 0);

    w.Destroy(brick);
    Frames(w, 20);
    // The brick leaves the physics as it is destroyed, though the object lives to the end of
    // the frame: its exit reaches the ball at the next step, still naming it, and only once.
    EXPECT_EQ(ear.Count("exit", "brick"), 1);
    EXPECT_EQ(ear.Count("exit", ""), 0);
    EXPECT_LT(ball.transform().position().y, 0.38f + kBall - 0.01f);  // and it falls
}

// Each pairing the board relies on: a brick slid onto the launcher's trigger (the launcher
// with or without a kinematic body), a pick-up or destroyer slid onto the floor (with or
// without a body) or onto the launcher, all moved by sliding their parent, as the board does.
TEST(PhysicsGlue, SlidBoardPiecesEnterTriggersWhateverTheBodyTypes) {
    enum class Body { Static, Kinematic };
    struct Case {
        const char* name;
        Body mover;
        bool moverIsTrigger;
        Body target;
        bool targetIsTrigger;
    };
    const Case cases[] = {
        {"brick onto static launcher", Body::Kinematic, false, Body::Static, true},
        {"brick onto kinematic launcher", Body::Kinematic, false, Body::Kinematic, true},
        {"bodiless brick onto kinematic launcher", Body::Static, false, Body::Kinematic, true},
        {"kinematic pick-up onto floor", Body::Kinematic, true, Body::Static, false},
        {"bodiless pick-up onto floor", Body::Static, true, Body::Static, false},
        {"pick-up onto launcher, trigger meets trigger", Body::Static, true, Body::Static, true},
    };
    for (const Case& c : cases) {
        World w;
        GameObject& target = Box(w, "target", {0.0f, -0.5f}, {4.0f, 0.2f}, c.targetIsTrigger);
        if (c.target == Body::Kinematic) target.AddComponent<Rigidbody>(BodyKind::Kinematic);
        auto& targetEar = target.AddComponent<Listener>();
        GameObject& grid = w.CreateObject("grid");
        GameObject& piece = Box(w, "piece", {0.5f, 1.025f}, {0.7f, 0.7f}, c.moverIsTrigger, &grid);
        if (c.mover == Body::Kinematic) piece.AddComponent<Rigidbody>(BodyKind::Kinematic);
        auto& pieceEar = piece.AddComponent<Listener>();
        Frames(w, 2);
        ASSERT_TRUE(targetEar.heard.empty()) << c.name;

        // Slide the grid down 1.3 over 26 frames; the piece's bottom (0.675) passes the
        // target's top (-0.4) after 1.075, in frame 22.
        int frameOfEntry = -1;
        for (int i = 1; i <= 30; ++i) {
            grid.transform().SetPosition({0.0f, -0.05f * static_cast<float>(std::min(i, 26))});
            w.RunFrame(kStep);
            if (frameOfEntry < 0 && targetEar.Count("trigger", "piece") > 0) frameOfEntry = i;
        }
        EXPECT_EQ(targetEar.Count("trigger", "piece"), 1) << c.name;
        EXPECT_EQ(pieceEar.Count("trigger", "target"), 1) << c.name;
        EXPECT_EQ(frameOfEntry, 22) << c.name;
        EXPECT_EQ(targetEar.Count("untrigger", "piece"), 0) << c.name;
        EXPECT_TRUE(targetEar.First("enter") == nullptr) << c.name;  // never a solid contact
    }
}

TEST(PhysicsGlue, BallPassingThroughAPickUpEntersOnceAndKeepsItsPath) {
    for (bool kinematicPickUp : {false, true}) {
        World w;
        GameObject& pickUp = w.CreateObject("pickup");
        pickUp.transform().SetPosition({0.0f, 1.0f});
        pickUp.AddComponent<CircleCollider>(0.2f).SetTrigger(true);
        if (kinematicPickUp) pickUp.AddComponent<Rigidbody>(BodyKind::Kinematic);
        auto& pickEar = pickUp.AddComponent<Listener>();
        GameObject& ball = Ball(w, "ball", {0.05f, 0.0f}, {0.0f, 15.0f});
        auto& ballEar = ball.AddComponent<Listener>();
        Frames(w, 30);  // 3.75 up: in and out of the ring
        EXPECT_EQ(pickEar.Count("trigger", "ball"), 1);
        EXPECT_EQ(ballEar.Count("trigger", "pickup"), 1);
        EXPECT_EQ(pickEar.Count("untrigger", "ball"), 1);
        EXPECT_NEAR(ball.transform().position().x, 0.05f, 1e-5f);
        EXPECT_NEAR(ball.transform().position().y, 3.75f, 1e-3f);
    }
}

TEST(PhysicsGlue, FallingTriggerBallTurnedSolidOnTheFloorComesToRest) {
    World w;
    w.physics().SetGravity({0.0f, -9.8f});
    GameObject& floor = Box(w, "floor", {0.0f, -0.05f}, {4.0f, 0.1f});
    GameObject& green = Ball(w, "green", {0.0f, 1.5f}, {}, 1.0f);
    // Through a brick on the way down, as the green balls fall through everything.
    Box(w, "brick", {0.0f, 0.8f}, {0.7f, 0.7f});
    auto* collider = green.GetComponent<CircleCollider>();
    collider->SetTrigger(true);
    collider->SetRestitution(0.0f);
    auto& ear = green.AddComponent<Listener>();
    ear.onTrigger = [&](Collider& other) {
        if (other.gameObject().name() == "floor") collider->SetTrigger(false);
    };
    Frames(w, 240);
    EXPECT_EQ(ear.Count("trigger", "brick"), 1);
    EXPECT_EQ(ear.Count("trigger", "floor"), 1);
    EXPECT_EQ(ear.Count("enter", "floor"), 1);
    EXPECT_EQ(ear.Count("enter", "brick"), 0);
    EXPECT_GT(ear.Count("stay", "floor"), 100);
    EXPECT_NEAR(green.transform().position().y, kBall, 0.006f);
    EXPECT_LT(green.GetComponent<Rigidbody>()->velocity().Length(), 1e-3f);
    EXPECT_NEAR(floor.transform().position().y, -0.05f, 1e-6f);
}

TEST(PhysicsGlue, SwitchedOffObjectsLeaveTheWorldAndComeBackWithTheirVelocity) {
    World w;
    Box(w, "wall", {1.0f, 0.0f}, {0.1f, 4.0f});
    GameObject& ball = Ball(w, "ball", {0.0f, 0.0f}, {12.0f, 0.0f});
    auto& ear = ball.AddComponent<Listener>();
    Frames(w, 10);  // bounced off the wall at x = 0.88 after 0.0733 s
    ASSERT_EQ(ear.Count("enter", "wall"), 1);

    ball.SetActive(false);
    Frames(w, 10);
    auto hit = w.Raycast({-1.0f, 0.0f}, {1.0f, 0.0f}, ~0u);  // the switched-off ball is not hit
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->gameObject().name(), "wall");
    ball.transform().SetPosition({0.0f, 1.0f});
    ball.SetActive(true);
    Frames(w, 1);
    // Back where its transform says, still moving away from the wall.
    EXPECT_NEAR(ball.transform().position().x, -0.1f, 1e-4f);
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 1e-5f);
}

TEST(PhysicsGlue, DisablingOneOfTwoCollidersTakesOnlyThatOneAway) {
    World w;
    GameObject& post = w.CreateObject("post");
    auto& upper = post.AddComponent<BoxCollider>(Vec2{0.2f, 0.2f});
    upper.SetOffset({0.0f, 1.0f});
    post.AddComponent<BoxCollider>(Vec2{0.2f, 0.2f});
    auto hit = w.Raycast({-1.0f, 1.0f}, {1.0f, 0.0f}, ~0u);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &upper);
    upper.SetEnabled(false);
    EXPECT_FALSE(w.Raycast({-1.0f, 1.0f}, {1.0f, 0.0f}, ~0u).has_value());
    EXPECT_TRUE(w.Raycast({-1.0f, 0.0f}, {1.0f, 0.0f}, ~0u).has_value());
    upper.SetEnabled(true);
    auto again = w.Raycast({-1.0f, 1.0f}, {1.0f, 0.0f}, ~0u);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->collider, &upper);
}

TEST(PhysicsGlue, RigidbodyAddedAfterTheColliderMakesTheBodyMove) {
    World w;
    GameObject& o = w.CreateObject("late");
    o.AddComponent<CircleCollider>(kBall);
    auto& rb = o.AddComponent<Rigidbody>();
    rb.SetVelocity({0.0f, 6.0f});
    Frames(w, 12);
    EXPECT_NEAR(o.transform().position().y, 0.6f, 1e-4f);
}

TEST(PhysicsGlue, DynamicChildFollowsItsParentWhenTheParentMoves) {
    World w;
    GameObject& launcher = w.CreateObject("launcher");
    GameObject& ball = Ball(w, "ball", {0.0f, 0.0f}, {});
    ball.SetParent(&launcher);
    Frames(w, 2);
    launcher.transform().SetPosition({1.5f, 0.25f});
    Frames(w, 1);
    EXPECT_NEAR(ball.GetComponent<Rigidbody>()->position().x, 1.5f, 1e-5f);
    EXPECT_NEAR(ball.GetComponent<Rigidbody>()->position().y, 0.25f, 1e-5f);
    Frames(w, 5);  // at rest, the round trip through the parent does not make it drift
    EXPECT_NEAR(ball.transform().position().x, 1.5f, 1e-5f);
}

TEST(PhysicsGlue, NamedLayersFilterContactsAndRays) {
    World w;
    w.SetLayerCollision("Ball", "Ball", false);
    w.SetLayerCollision("Ball", "Launcher", false);
    GameObject& launcher = Box(w, "launcher", {0.0f, 0.0f}, {2.0f, 0.2f}, true);
    launcher.SetLayer(w.Layer("Launcher"));
    auto& launcherEar = launcher.AddComponent<Listener>();
    GameObject& a = Ball(w, "a", {-0.5f, 0.0f}, {6.0f, 0.0f});
    GameObject& b = Ball(w, "b", {0.5f, 0.0f}, {-6.0f, 0.0f});
    a.SetLayer(w.Layer("Ball"));
    b.SetLayer(w.Layer("Ball"));
    auto& aEar = a.AddComponent<Listener>();
    Frames(w, 20);
    EXPECT_TRUE(aEar.heard.empty());
    EXPECT_TRUE(launcherEar.heard.empty());
    EXPECT_GT(a.transform().position().x, 0.4f);  // straight through each other

    // The aim preview's mask: the launcher's own layer is left out.
    GameObject& wall = Box(w, "wall", {0.0f, 3.0f}, {4.0f, 0.2f});
    wall.SetLayer(w.Layer("Wall"));
    auto hit = w.Raycast({0.0f, 0.0f}, {0.0f, 2.0f}, w.LayerMask({"Wall"}));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, wall.GetComponent<BoxCollider>());
    EXPECT_NEAR(hit->point.y, 2.9f, 1e-5f);
    EXPECT_NEAR(hit->normal.y, -1.0f, 1e-5f);
    EXPECT_NEAR(hit->distance, 2.9f, 1e-5f);
}

TEST(PhysicsGlue, FastForwardRunsEveryFixedStepOfTheScaledFrame) {
    struct Counter : Behaviour {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    for (float scale : {1.0f, 4.0f, 8.0f}) {
        World w;
        auto& c = w.CreateObject("c").AddComponent<Counter>();
        w.time().timeScale = scale;
        w.RunFrame(1.0f / 60.0f);  // Start runs before the first steps
        c.steps = 0;
        for (int i = 0; i < 30; ++i) w.RunFrame(1.0f / 60.0f);
        EXPECT_NEAR(c.steps, static_cast<int>(60 * scale), 1) << scale;
    }
}

// A fast-forward packs more fixed steps into a frame; what one step does must hold from the
// next step on, not from the next frame: a brick broken by one ball is gone for the ball right
// behind it, and a behaviour switched on by a contact gets Start and its fixed updates at once.
TEST(PhysicsGlue, StepsPerFrameDoNotChangeWhatHappens) {
    struct Counter : Behaviour {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    struct Breaker : Behaviour {
        GameObject* wake = nullptr;
        void OnCollisionEnter(const Collision&) override {
            if (gameObject().isDestroying()) return;
            wake->SetActive(true);
            world().Destroy(gameObject());
        }
    };
    struct Outcome {
        Vec2 trailing;
        int lateSteps = 0;
    };
    auto play = [](int stepsPerFrame) {
        World w;
        GameObject& brick = Box(w, "brick", {0.0f, 0.0f}, {0.76f, 0.76f});
        GameObject& late = w.CreateObject("late");
        auto& counter = late.AddComponent<Counter>();
        late.SetActive(false);
        brick.AddComponent<Breaker>().wake = &late;
        // Ten units a second: a step is 1/12 of a unit, the trailing ball three steps behind.
        Ball(w, "lead", {0.0f, 0.38f + kBall + 0.05f}, {0.0f, -10.0f});
        GameObject& trailing = Ball(w, "trailing", {0.0f, 0.38f + kBall + 0.3f}, {0.0f, -10.0f});
        w.time().timeScale = static_cast<float>(stepsPerFrame);
        for (int i = 0; i < 48 / stepsPerFrame; ++i) w.RunFrame(kStep);
        return Outcome{trailing.transform().position().xy(), counter.steps};
    };
    const Outcome oneByOne = play(1);
    EXPECT_LT(oneByOne.trailing.y, 0.0f);  // through the broken brick's place
    EXPECT_GT(oneByOne.lateSteps, 30);
    for (int stepsPerFrame : {2, 8, 16}) {
        SCOPED_TRACE(stepsPerFrame);
        const Outcome packed = play(stepsPerFrame);
        EXPECT_FLOAT_EQ(packed.trailing.y, oneByOne.trailing.y);
        EXPECT_EQ(packed.lateSteps, oneByOne.lateSteps);
    }
}

}  // namespace

namespace {

TEST(PhysicsGlue, EveryBehaviourHearsIncludingLateOnesAndManyOnOneObject) {
    World w;
    GameObject& floor = Box(w, "floor", {0.0f, -0.05f}, {4.0f, 0.1f});
    std::vector<Listener*> floorEars;
    for (int i = 0; i < 8; ++i)
        floorEars.push_back(&floor.AddComponent<Listener>());  // more than the cache holds
    GameObject& ball = Ball(w, "ball", {0.0f, 0.2f}, {0.0f, -6.0f});
    auto& first = ball.AddComponent<Listener>();
    Frames(w, 4);  // hits the floor in the third step
    ASSERT_EQ(first.Count("enter", "floor"), 1);
    auto& late = ball.AddComponent<Listener>();  // joins after the ball's behaviours were looked up
    ball.GetComponent<Rigidbody>()->SetVelocity({0.0f, -6.0f});
    Frames(w, 30);
    EXPECT_EQ(first.Count("enter", "floor"), 2);
    EXPECT_EQ(late.Count("enter", "floor"), 1);
    for (Listener* ear : floorEars) EXPECT_EQ(ear->Count("enter", "ball"), 2);
}

}  // namespace
