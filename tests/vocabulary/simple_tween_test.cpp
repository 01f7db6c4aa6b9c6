// The board's slide: a timed straight-line move that waits its delay in game time, starts
// from its start point, moves at constant speed, ends exactly at its end point, and dies
// with its object.
#include "vocabulary/simple_tween.h"

#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/world.h"

namespace {

using Ferrowind::Utils::SimpleTween;

constexpr float kFrame = 1.0f / 60.0f;

struct Piece : engine::Behaviour {};

struct SimpleTweenTest : ::testing::Test {
    engine::World w;
    engine::GameObject& o = w.CreateObject("piece");
    SimpleTweenTest() { o.AddComponent<Piece>(); }
    float Y() const { return o.transform().position().y; }
};

TEST_F(SimpleTweenTest, ZeroDelayWaitsAFrameThenMovesAtConstantSpeedToTheEnd) {
    o.transform().SetPosition({0.0f, 9.0f, 0.0f});  // the move starts from its own start point
    SimpleTween::DOMove(o.transform(), {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(Y(), 9.0f);  // nothing moves inside the call

    w.RunFrame(kFrame);
    EXPECT_NEAR(Y(), 1.0f - kFrame / 0.5f, 1e-5f);
    float last = Y();
    for (int i = 0; i < 10; ++i) {
        w.RunFrame(kFrame);
        EXPECT_NEAR(last - Y(), kFrame / 0.5f, 1e-4f);  // no easing
        last = Y();
    }
    w.RunFor(1.0f);
    EXPECT_EQ(Y(), 0.0f);
    EXPECT_EQ(o.transform().position().x, 0.0f);
}

TEST_F(SimpleTweenTest, DelayIsGameTimeAndTheMoveStandsStillWhileTimeIsFrozen) {
    SimpleTween::DOMove(o.transform(), {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f, 0.25f);
    w.time().timeScale = 0.0f;
    w.RunFor(1.0f);
    EXPECT_FLOAT_EQ(Y(), 0.0f);  // still waiting out its delay, not yet at the start point
    w.time().timeScale = 1.0f;
    w.RunFor(0.3f);
    const float midway = Y();
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 1.0f);
    w.time().timeScale = 0.0f;
    w.RunFor(1.0f);
    EXPECT_EQ(Y(), midway);
    w.time().timeScale = 1.0f;
    w.RunFor(1.0f);
    EXPECT_EQ(Y(), 0.0f);
}

TEST_F(SimpleTweenTest, StopsForGoodWhenItsObjectIsMadeInactive) {
    SimpleTween::DOMove(o.transform(), {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f, 0.0f);
    w.RunFor(0.1f);
    const float at = Y();
    o.SetActive(false);
    w.RunFor(0.2f);
    o.SetActive(true);
    w.RunFor(1.0f);
    EXPECT_EQ(Y(), at);
}

TEST_F(SimpleTweenTest, ObjectWithoutBehaviourStillMoves) {
    engine::GameObject& bare = w.CreateObject("bare");
    SimpleTween::DOMove(bare.transform(), {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, 0.5f, 0.0f);
    w.RunFor(1.0f);
    EXPECT_EQ(bare.transform().position().x, 2.0f);
}

}  // namespace
