#pragma once
// The play scene with the launcher armed on an empty field, for the launcher's own tests.
// The screens are switched off (the title card would make every press "over the user
// interface") and the launcher is taken out of the turn cycle unless a test wants it.
#include <string>
#include <vector>

#include "engine/physics_components.h"
#include "engine/render_components.h"
#include "engine/ui/ui_system.h"
#include "launcher/ball.h"
#include "launcher/green_ball.h"
#include "launcher/input_manager.h"
#include "launcher/player.h"
#include "launcher/volley_controls.h"
#include "match/game_manager.h"
#include "tests/support/play_scene_fixture.h"
#include "vocabulary/constants.h"

namespace launchertest {

using engine::Vec2;
using engine::Vec3;
using Ferrowind::Glimra::Ball;
using Ferrowind::Glimra::GameManager;
using Ferrowind::Glimra::GreenBall;
using Ferrowind::Glimra::InputManager;
using Ferrowind::Glimra::Player;

class LauncherTest : public scenetest::PlaySceneTest {
  protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        player = scene.player;
        ASSERT_NE(player, nullptr);
        HideScreens();
        GameManager* gm = scene.gameManager;
        ASSERT_NE(gm, nullptr);
        ASSERT_GT(gm->stepX, 0.0f);
        floor = gm->bottomWall;
        ceiling = gm->topWall;
        leftWall = gm->leftWall;
        rightWall = gm->rightWall;
        bottomLimit = gm->bottomLimit;
        if (detachFromTurnCycle) player->TurnEnded.Remove(gm, &GameManager::OnTurnEnded);
        // Volleys keep 1x unless a test speeds them up.
        Ferrowind::Glimra::VolleyControls::SetAutoSpeedOn(false);
        ASSERT_EQ(player->trajectoryDots.size(), 25u);
    }

    void HideScreens() {
        for (engine::GameObject* r : world.roots()) {
            if (r->GetComponent<engine::UICanvas>()) r->SetActive(false);
        }
    }

    /// A static box standing in for a board piece (a brick when tagged "Hitable").
    engine::BoxCollider& Box(Vec2 at, Vec2 size, std::string_view tag = "Untagged",
                             std::string_view layer = "Default", bool trigger = false) {
        engine::GameObject& o = world.CreateObject("TestBox");
        o.SetTag(std::string(tag));
        o.SetLayer(world.Layer(layer));
        o.transform().SetPosition(at);
        auto& c = o.AddComponent<engine::BoxCollider>(size);
        if (trigger) c.SetTrigger(true);
        return c;
    }

    // Field geometry read off the colliders (world units).
    float FloorTop() const { return floor->transform().position().y + Half(*floor).y; }
    float CeilingBottom() const { return ceiling->transform().position().y - Half(*ceiling).y; }
    float LeftInner() const { return leftWall->transform().position().x + Half(*leftWall).x; }
    float RightInner() const { return rightWall->transform().position().x - Half(*rightWall).x; }
    static Vec2 Half(const engine::BoxCollider& c) {
        const Vec3 s = c.transform().lossyScale();
        return {c.size().x * s.x * 0.5f, c.size().y * s.y * 0.5f};
    }

    /// Places the launcher as a match start does, gives it `n` balls and arms it.
    void Arm(int n = 1, float x = 0.0f) {
        player->transform().SetPosition(bottomLimit + Vec3{x, 0.06f, 0.0f});
        player->SetUpBalls();
        player->gameObject().SetActive(true);
        for (int i = 1; i < n; ++i) player->AddBall();
        player->StartTurn();
    }

    Vec3 LauncherPos() const { return player->transform().position(); }

    /// A point `distance` from the launcher, `degrees` from straight up (positive: right).
    Vec2 AimPoint(float degrees, float distance = 3.0f) const {
        const float r = degrees * engine::kDegToRad;
        const Vec3 p = LauncherPos();
        return {p.x + distance * std::sin(r), p.y + distance * std::cos(r)};
    }

    /// Press below `to`, drag there, release there: the aim follows the finger. The swipe
    /// input remembers the last drag point (across swipes, and (0, 0) at first), so the
    /// finger passes a nearby point first to make sure the last step is seen.
    void AimAndShoot(Vec2 to) {
        Press(to + Vec2{0.0f, -0.5f});
        Drag(to + Vec2{0.01f, 0.0f});
        Drag(to);
        Release(to);
    }

    int ActiveBalls() const {
        int n = 0;
        for (Ball* b : player->balls) n += b->gameObject().activeSelf() ? 1 : 0;
        return n;
    }

    bool detachFromTurnCycle = true;
    Player* player = nullptr;
    engine::BoxCollider* floor = nullptr;
    engine::BoxCollider* ceiling = nullptr;
    engine::BoxCollider* leftWall = nullptr;
    engine::BoxCollider* rightWall = nullptr;
    Vec3 bottomLimit;
};

}  // namespace launchertest
