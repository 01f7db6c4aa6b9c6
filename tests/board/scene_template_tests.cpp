// What the board's templates carry: the tags, colliders and parts the ball and the
// controller rely on.
#include <gtest/gtest.h>

#include "board/particle_script.h"
#include "tests/board/board_fixture.h"

namespace boardtest {
namespace {

using Ferrowind::Glimra::Constants;

class SceneTemplates : public BoardTest {};

TEST_F(SceneTemplates, BricksAreSolidHitablesWithASpriteAndALabel) {
    // Both sizes are checked fatally first: the loop takes a template and its weight by the same
    // index.
    ASSERT_EQ(gm().brickTemplates.size(), 5u);
    ASSERT_EQ(gm().brickProbabilities.size(), 5u);
    for (std::size_t i = 0; i < gm().brickTemplates.size(); ++i) {
        GameObject& o = world.Instantiate(gm().brickTemplates[i]);
        EXPECT_TRUE(o.CompareTag(Constants::HITABLE_TAG)) << i;
        const auto* collider = o.GetComponent<engine::Collider>();
        ASSERT_NE(collider, nullptr) << i;
        // A trigger would report contact without being a solid obstacle, so bricks must not be
        // one.
        EXPECT_FALSE(collider->isTrigger()) << i;
        const Cell* cell = o.GetComponent<Cell>();
        ASSERT_NE(cell, nullptr) << i;
        ASSERT_NE(cell->spriteRenderer, nullptr) << i;
        ASSERT_NE(cell->number, nullptr) << i;
        // The sprite has to sit on an object below the root. Scaling it then leaves the root's own
        // scale alone.
        EXPECT_NE(&cell->spriteRenderer->gameObject(), &o) << "the punch must not scale the root";
        EXPECT_GT(gm().brickProbabilities[i], 0.0f);
    }
    EXPECT_FALSE(gm().cellColors.empty());
    EXPECT_GT(gm().colorStep, 0);
}

TEST_F(SceneTemplates, PickupsAndDestroyersAreTaggedTriggers) {
    // One row per template: what to build, the tag it must carry and the directions its beams must
    // cover.
    struct Case {
        const engine::Prefab* prefab;
        std::string_view tag;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {&gm().addBallTemplate, Constants::Ball_PICKABLE_TAG, false, false},
        {&gm().addCoinTemplate, Constants::PICKABLE_TAG, false, false},
        {&gm().rowDestoyerTemplate, Constants::DestroyerPower_TAG, true, false},
        {&gm().columnDestoyerTemplate, Constants::DestroyerPower_TAG, false, true},
        {&gm().row_col_DestoyerTemplate, Constants::DestroyerPower_TAG, true, true},
    };
    for (const Case& c : cases) {
        GameObject& o = world.Instantiate(*c.prefab);
        EXPECT_TRUE(o.CompareTag(c.tag)) << o.name();
        const auto* collider = o.GetComponent<engine::Collider>();
        ASSERT_NE(collider, nullptr) << o.name();
        EXPECT_TRUE(collider->isTrigger()) << o.name();
        // The component decides which checks apply. The last branch demands an AddCoin, so an
        // object with none of the three parts fails instead of passing unnoticed.
        if (const Destroyer* d = o.GetComponent<Destroyer>()) {
            EXPECT_EQ(d->isHorizontal, c.horizontal) << o.name();
            EXPECT_EQ(d->isVertical, c.vertical) << o.name();
            // One beam per direction: the row and column destroyers expect 1, the cross expects 2.
            EXPECT_EQ(d->line.size(), static_cast<std::size_t>(c.horizontal) +
                                          static_cast<std::size_t>(c.vertical));
            for (const GameObject* l : d->line) EXPECT_FALSE(l->activeSelf()) << "beams start dark";
        } else if (const AddBall* b = o.GetComponent<AddBall>()) {
            EXPECT_NE(b->border, nullptr);
        } else {
            EXPECT_NE(o.GetComponent<AddCoin>(), nullptr) << o.name();
        }
    }
    GameObject& burst = world.Instantiate(gm().particleTemplate);
    EXPECT_NE(burst.GetComponent<Ferrowind::Glimra::ParticleScript>(), nullptr);
    EXPECT_NE(gm().particlesParent, nullptr);
}

TEST_F(SceneTemplates, WallsAreTaggedAndOnTheWallLayer) {
    // The index is asked of the world by name, so the test does not depend on the order in which
    // layers were registered.
    const int wallLayer = world.Layer(Ferrowind::Glimra::Walls::WALL_LAYER);
    for (engine::BoxCollider* w : {gm().leftWall, gm().rightWall, gm().topWall}) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->gameObject().CompareTag(Ferrowind::Glimra::Walls::WALL_TAG))
            << w->gameObject().name();
        EXPECT_EQ(w->gameObject().layer(), wallLayer);
        EXPECT_FALSE(w->isTrigger());
    }
    ASSERT_NE(gm().bottomWall, nullptr);
    // Same layer as the side walls and the ceiling, but a different tag, so the two kinds can be
    // told apart on contact.
    EXPECT_TRUE(gm().bottomWall->gameObject().CompareTag(Constants::FLOOR_TAG));
    EXPECT_EQ(gm().bottomWall->gameObject().layer(), wallLayer);
    ASSERT_NE(gm().background, nullptr);
}

TEST_F(SceneTemplates, BallBouncesBackFromTheCeiling) {
    // Through the collision world: a ball launched straight up comes back down the same line.
    Ferrowind::Glimra::Ball& ball = LaunchRealBall({0.3f, 0.0f}, {0.0f, 1.0f});
    // Ends as soon as the ball heads down and gives up after 2 seconds. The checks that follow
    // make sense only after the bounce.
    ASSERT_TRUE(RunUntil([&] { return ball.Direction.y < 0.0f; }, 2.0f));
    EXPECT_NEAR(ball.Direction.x, 0.0f, 1e-5f);
    // A vertical flight must not drift: x stays at the launch value of 0.3.
    EXPECT_NEAR(ball.transform().position().x, 0.3f, 1e-4f);
    const float ceiling = gm().topWall->transform().position().y;
    // The limit is the wall's centre, so these two lines place the ball in the half unit beneath
    // it.
    EXPECT_LT(ball.transform().position().y, ceiling);
    EXPECT_GT(ball.transform().position().y, ceiling - 0.5f);
}

}  // namespace
}  // namespace boardtest
