// What the board's templates carry: the tags, colliders and parts the ball and the
// controller rely on.
#include <gtest/gtest.h>

#include <functional>

#include "board/particle_script.h"
#include "tests/board/board_fixture.h"

namespace boardtest {
namespace {

using Ferrowind::Glimra::Constants;

class SceneTemplates : public BoardTest {};

TEST_F(SceneTemplates, BricksAreSolidHitablesWithASpriteAndALabel) {
    // Fatal checks, because the loop indexes both lists with the same i and would read past the
    // shorter one.
    ASSERT_EQ(gm().brickTemplates.size(), 5u);
    ASSERT_EQ(gm().brickProbabilities.size(), 5u);
    for (std::size_t i = 0; i < gm().brickTemplates.size(); ++i) {
        // A template is inspected through a built copy, which is where its tag, collider and parts
        // can be read.
        GameObject& o = world.Instantiate(gm().brickTemplates[i]);
        EXPECT_TRUE(o.CompareTag(Constants::HITABLE_TAG)) << i;
        const auto* collider = o.GetComponent<engine::Collider>();
        ASSERT_NE(collider, nullptr) << i;
        // Bricks must be solid, in contrast to the pick-ups, whose colliders are triggers.
        EXPECT_FALSE(collider->isTrigger()) << i;
        const Cell* cell = o.GetComponent<Cell>();
        ASSERT_NE(cell, nullptr) << i;
        ASSERT_NE(cell->spriteRenderer, nullptr) << i;
        ASSERT_NE(cell->number, nullptr) << i;
        EXPECT_NE(&cell->spriteRenderer->gameObject(), &o) << "the punch must not scale the root";
        // A weight of zero would add nothing to the running sum, and that template would not be
        // drawn.
        EXPECT_GT(gm().brickProbabilities[i], 0.0f);
    }
    EXPECT_FALSE(gm().cellColors.empty());
    EXPECT_GT(gm().colorStep, 0);
}

TEST_F(SceneTemplates, PickupsAndDestroyersAreTaggedTriggers) {
    struct Case {
        const engine::Prefab* prefab;
        std::string_view tag;
        bool horizontal, vertical;
    };
    // The flags are the expected beam directions. They stay false for the ball and the coin, which
    // have no beams.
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
        // The branch follows the component found, not the table. A destroyer template that lost
        // its Destroyer would end in the last branch and fail there for want of an AddCoin.
        if (const Destroyer* d = o.GetComponent<Destroyer>()) {
            EXPECT_EQ(d->isHorizontal, c.horizontal) << o.name();
            EXPECT_EQ(d->isVertical, c.vertical) << o.name();
            // The flags are added up as numbers: a row destroyer needs 1 + 0 beams, a cross 1 + 1.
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
    // Layers are looked up by name, so the walls are compared with the index this world gave that
    // name.
    const int wallLayer = world.Layer(Ferrowind::Glimra::Walls::WALL_LAYER);
    for (engine::BoxCollider* w : {gm().leftWall, gm().rightWall, gm().topWall}) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->gameObject().CompareTag(Ferrowind::Glimra::Walls::WALL_TAG))
            << w->gameObject().name();
        EXPECT_EQ(w->gameObject().layer(), wallLayer);
        EXPECT_FALSE(w->isTrigger());
    }
    // The floor shares the layer with the other walls but has its own tag, which is how a ball's
    // landing can be told from a bounce.
    ASSERT_NE(gm().bottomWall, nullptr);
    EXPECT_TRUE(gm().bottomWall->gameObject().CompareTag(Constants::FLOOR_TAG));
    EXPECT_EQ(gm().bottomWall->gameObject().layer(), wallLayer);
    ASSERT_NE(gm().background, nullptr);
}

TEST_F(SceneTemplates, BallBouncesBackFromTheCeiling) {
    // Through the collision world: a ball launched straight up comes back down the same line.
    Ferrowind::Glimra::Ball& ball = LaunchRealBall({0.3f, 0.0f}, {0.0f, 1.0f});
    // Waits for the direction to turn downwards, for 2 seconds at most. Without the fatal check
    // the position tests below would judge a ball still on its way up.
    ASSERT_TRUE(RunUntil([&] { return ball.Direction.y < 0.0f; }, 2.0f));
    EXPECT_NEAR(ball.Direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ball.transform().position().x, 0.3f, 1e-4f);
    // This is the centre of the wall, not its lower face. The ball has to be below it, yet within
    // half a unit, so it turned at the ceiling and not somewhere in mid-field.
    const float ceiling = gm().topWall->transform().position().y;
    EXPECT_LT(ball.transform().position().y, ceiling);
    EXPECT_GT(ball.transform().position().y, ceiling - 0.5f);
}

TEST_F(SceneTemplates, BandsCloseTheFieldAboveTheCeilingAndBelowTheFloorOnly) {
    // Edges in world units, so that bands can be compared directly with the view and the walls.
    struct Box {
        float left, right, bottom, top;
        int order;
    };
    auto bandOf = [](engine::BoxCollider* wall) {
        GameObject* o = wall->gameObject().FindChild("Band");
        EXPECT_NE(o, nullptr) << wall->gameObject().name();
        // A fatal assertion cannot be used in a lambda that returns a value, so a missing band is
        // reported above and an empty box is returned instead of following the null pointer.
        if (o == nullptr) return Box{};
        const auto* sprite = o->GetComponent<engine::SpriteRenderer>();
        const Vec3 c = o->transform().position();
        const Vec3 s = o->transform().lossyScale();
        // The sprite's size is multiplied by the scale inherited from its parents, then halved:
        // size 4 at scale 0.5 reaches 1 to either side of the centre.
        const float hw = sprite->size.x * s.x * 0.5f;
        const float hh = sprite->size.y * s.y * 0.5f;
        return Box{c.x - hw, c.x + hw, c.y - hh, c.y + hh, sprite->sortingOrder};
    };
    const engine::Rect view = gm().screenRect;
    const Box top = bandOf(gm().topWall);
    const Box bottom = bandOf(gm().bottomWall);
    for (const Box& b : {top, bottom}) {
        // Touching the edge of the view is enough, hence the inclusive comparisons.
        EXPECT_LE(b.left, view.xMin());
        EXPECT_GE(b.right, view.xMax());
    }
    EXPECT_GE(top.top, view.yMax());
    EXPECT_LE(bottom.bottom, view.yMin());

    // The ceiling's face and the floor's line stay in sight, with no gap beyond them.
    const Vec3 ceiling = gm().topWall->transform().position();
    // Half the wall's scaled height below its centre: a wall centred at 5 and 1 high has its face
    // at 4.5.
    const float ceilingFace = ceiling.y - 0.5f * gm().topWall->transform().lossyScale().y;
    // The band starts strictly above the face, so the face stays visible, but less than 0.1 above
    // it.
    EXPECT_GT(top.bottom, ceilingFace);
    EXPECT_LT(top.bottom, ceilingFace + 0.1f);
    const float floorY = gm().bottomWall->transform().position().y;
    // The same at the floor, measured from the wall's centre and with a tighter limit of 0.05.
    EXPECT_LT(bottom.top, floorY);
    EXPECT_GT(bottom.top, floorY - 0.05f);
    EXPECT_LT(bottom.top, gm().bottomLimit.y);

    // A new row is wholly in sight; the band covers the beams that reach past the field.
    Cell& brick = PlaceBrick(3, 0, 1);
    const Vec3 bc = brick.transform().position();
    // The brick's upper edge is its centre plus half its height, and may touch the band but not
    // reach under it.
    EXPECT_LE(bc.y + 0.5f * brick.transform().lossyScale().y, top.bottom);
    GameObject& cross = world.Instantiate(gm().row_col_DestoyerTemplate);
    // Held in a std::function because the lambda calls itself by name, which one declared with
    // auto could not do.
    std::function<void(const GameObject&)> below = [&](const GameObject& o) {
        if (const auto* r = o.GetComponent<engine::SpriteRenderer>()) {
            // Strictly lower, since an equal sorting order would not settle which of the two is
            // drawn on top.
            EXPECT_LT(r->sortingOrder, top.order) << o.name();
        }
        for (const GameObject* child : o.children()) below(*child);
    };
    below(cross);
    EXPECT_LT(brick.number->sortingOrder, top.order);
}

}  // namespace
}  // namespace boardtest
