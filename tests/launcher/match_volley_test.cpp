// The launcher inside a real match: started with the play button, armed by the turn cycle,
// and fed the balls won from pick-ups at the next turn.
#include <gtest/gtest.h>

#include "board/add_ball.h"
#include "engine/platform/platform.h"
#include "launcher/ball.h"
#include "launcher/green_ball.h"
#include "launcher/input_manager.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "screens/ui_manager.h"
#include "services/ad_service.h"
#include "services/local_game_services.h"
#include "tests/support/services_scene_fixture.h"

namespace launchertest {
namespace {

using engine::Vec2;
using engine::Vec3;
using Ferrowind::Glimra::GameManager;
using Ferrowind::Glimra::InputManager;
using Ferrowind::Glimra::Player;

class MatchVolleyTest : public scenetest::ServicesSceneTest {
  protected:
    void SetUp() override {
        ServicesSceneTest::SetUp();
        gm = scene.gameManager;
        player = scene.player;
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(player, nullptr);
        Click(scene.uiManager->buttons.play);
        ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
    }
    static bool Armed() { return InputManager::OnSwipeEnded.HasHandlers(); }

    Vec3 LauncherPos() const { return player->transform().position(); }
    Vec2 Up(float dy) const { return LauncherPos().xy() + Vec2{0.0f, dy}; }
    void Shoot(Vec2 to) {
        Press(to + Vec2{0.0f, -0.5f});
        Drag(to + Vec2{0.01f, 0.0f});
        Drag(to);
        Release(to);
    }

    /// A ball pick-up in the grid, registered with the controller as row generation does.
    void PlaceBallPickUp(Vec2 at) {
        engine::GameObject& o = world.Instantiate(gm->addBallTemplate);
        o.SetParent(gm->gridContainer);
        o.transform().SetLocalScale(o.transform().localScale() * gm->stepX);
        o.transform().SetPosition(at);
        auto* pickUp = o.GetComponent<Ferrowind::Glimra::AddBall>();
        ASSERT_NE(pickUp, nullptr);
        pickUp->OnCollision.Add(gm, &GameManager::AddBall_OnCollision);
        gm->cells.emplace_back(&o);
    }

    GameManager* gm = nullptr;
    Player* player = nullptr;
};

TEST_F(MatchVolleyTest, AVolleyReturnsAndTheNextTurnArmsTheLauncherWhereTheFirstBallLanded) {
    ASSERT_EQ(gm->nTurn, 1);
    ASSERT_EQ(player->balls.size(), 1u);
    EXPECT_EQ(player->nRemainingBalls->text, "x1");
    float landedX = 0.0f;
    player->balls[0]->HitFloor.Add(
        [&](Ferrowind::Glimra::Ball* b) { landedX = b->transform().position().x; });
    Shoot(Up(3.0f) + Vec2{-0.4f, 0.0f});  // a path that meets no ball pick-up of this seed
    EXPECT_FALSE(Armed());
    ASSERT_TRUE(RunUntil([&] { return gm->nTurn == 2; }, 15.0f));
    EXPECT_NEAR(LauncherPos().x, landedX, 1e-5f);
    ASSERT_TRUE(RunUntil([] { return Armed(); }, 2.0f));
    const float margin = player->transform().localScale().x;
    EXPECT_NEAR(LauncherPos().x,
                engine::Clamp(landedX, player->ScreenRect.xMin() + margin,
                              player->ScreenRect.xMax() - margin),
                1e-5f);
    EXPECT_EQ(InputManager::OnSwipeEnded.Count(), 1u);  // armed once, not twice
    EXPECT_EQ(player->balls.size(), 1u);
}

TEST_F(MatchVolleyTest, ThreeBallPickUpsInOneVolleyGiveThreeMoreBallsNextTurn) {
    // Only these three on the board, straight above the launcher.
    for (const auto& ref : gm->cells) {
        if (auto* o = ref.get()) world.Destroy(*o);
    }
    gm->cells.clear();
    Frames(1);
    PlaceBallPickUp(Up(0.9f));
    PlaceBallPickUp(Up(1.8f));
    PlaceBallPickUp(Up(2.7f));
    Frames(1);
    Shoot(Up(3.0f));
    ASSERT_TRUE(RunUntil([&] { return gm->ballToAddCount == 3; }, 2.0f));
    int greens = 0;
    for (auto* g : player->greenballs) greens += g->gameObject().activeSelf() ? 1 : 0;
    EXPECT_EQ(greens, 3);
    ASSERT_TRUE(RunUntil([&] { return gm->nTurn == 2 && Armed(); }, 15.0f));
    EXPECT_EQ(player->balls.size(), 4u);
    EXPECT_EQ(gm->ballToAddCount, 0);
    EXPECT_EQ(player->nRemainingBalls->text, "x4");
    // The green balls came home and wait in the pool.
    ASSERT_TRUE(RunUntil([&] { return player->greenballs.size() == 3; }, 2.0f));

    // The next volley launches all four.
    Shoot(Up(3.0f) + Vec2{-0.5f, 0.0f});
    Seconds(0.3f);
    int flying = 0;
    for (auto* b : player->balls) flying += b->gameObject().activeSelf() ? 1 : 0;
    EXPECT_EQ(flying, 4);
}

}  // namespace
}  // namespace launchertest
