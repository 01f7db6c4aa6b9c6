// The burst effect and the controller's pool of them.
#include <gtest/gtest.h>

#include "board/burst_emitter.h"
#include "tests/board/board_fixture.h"

namespace boardtest {
namespace {

// Effects come from breaking bricks or straight from the controller's pool, and game time then
// passes until they switch themselves off. Being switched off is what marks an effect as free: the
// pool hands out a free one first and grows only when it has none.
class EffectsTest : public BoardTest {};

TEST_F(EffectsTest, PoolGrowsForSimultaneousBurstsAndReusesAfterASecond) {
    std::vector<Cell*> bricks = {&PlaceBrick(0, -2, 1), &PlaceBrick(3, -4, 1),
                                 &PlaceBrick(6, -6, 1)};
    std::vector<Vec3> where;
    // Noted before the hits, because broken bricks are destroyed and can't be asked later.
    for (Cell* c : bricks) where.push_back(c->transform().position());
    EXPECT_TRUE(gm().particlesList.empty());
    // No frame runs between the hits, so no effect is free for the next brick and the pool has to
    // grow to three.
    for (Cell* c : bricks) c->BallHit();
    ASSERT_EQ(gm().particlesList.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        GameObject* e = gm().particlesList[i].get();
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->activeInHierarchy());
        EXPECT_EQ(e->parent(), gm().particlesParent);
        EXPECT_NEAR(e->transform().position().x, where[i].x, 1e-5f);
        EXPECT_NEAR(e->transform().position().y, where[i].y, 1e-5f);
    }
    Seconds(0.9f);
    for (const auto& e : gm().particlesList) EXPECT_TRUE(e->activeSelf());
    // 0.9 s and 0.2 s make 1.1 s, just past the effects' one second.
    Seconds(0.2f);
    for (const auto& e : gm().particlesList) EXPECT_FALSE(e->activeSelf());

    GameObject* first = gm().particlesList[0].get();
    Cell& fourth = PlaceBrick(2, -1, 1);
    const Vec3 p = fourth.transform().position();
    fourth.BallHit();
    // The fourth burst takes the first free effect in the list and moves it to the new brick,
    // while the second stays off.
    EXPECT_EQ(gm().particlesList.size(), 3u);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_NEAR(first->transform().position().x, p.x, 1e-5f);
    EXPECT_FALSE(gm().particlesList[1]->activeSelf());
}

TEST_F(EffectsTest, EachActivationLastsOneSecondOfGameTime) {
    GameObject& e = gm().GetParticleEffect();
    e.SetActive(true);
    Seconds(1.05f);
    EXPECT_FALSE(e.activeSelf());
    // Reused: the new activation gets its own second.
    EXPECT_EQ(&gm().GetParticleEffect(), &e);
    e.SetActive(true);
    Seconds(0.5f);
    EXPECT_TRUE(e.activeSelf());
    // Paused: the second stands still.
    world.time().timeScale = 0.0f;
    Seconds(3.0f);
    EXPECT_TRUE(e.activeSelf());
    world.time().timeScale = 1.0f;
    // Only unpaused time counts: 0.5 + 0.4 = 0.9 s is still lit, and the next 0.15 s brings it to
    // 1.05 s and off.
    Seconds(0.4f);
    EXPECT_TRUE(e.activeSelf());
    Seconds(0.15f);
    EXPECT_FALSE(e.activeSelf());
    EXPECT_EQ(gm().particlesList.size(), 1u);
}

TEST_F(EffectsTest, BurstThrowsShardsOutAndFades) {
    GameObject& e = gm().GetParticleEffect();
    auto* burst = e.GetComponent<Ferrowind::Glimra::BurstEmitter>();
    ASSERT_NE(burst, nullptr);
    ASSERT_FALSE(burst->shards.empty());
    Seconds(0.25f);
    // Replays use the same shard objects, so this reference still holds after the effect is
    // switched off and on again.
    const engine::SpriteRenderer& shard = *burst->shards[0];
    EXPECT_GT(shard.transform().localPosition().xy().Length(), 0.1f);
    EXPECT_LT(shard.color.a, 1.0f);
    Seconds(1.0f);
    ASSERT_FALSE(e.activeSelf());
    e.SetActive(true);  // plays again from the start
    // No frame has run since SetActive, so switching on must itself reset the clock and bring the
    // shards back to the centre.
    EXPECT_EQ(burst->elapsed(), 0.0f);
    EXPECT_LT(shard.transform().localPosition().xy().Length(), 1e-6f);
}

}  // namespace
}  // namespace boardtest
