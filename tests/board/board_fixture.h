#pragma once
// The play scene after set-up, with helpers that lay pieces on the board the way the row
// generator does, and bare balls (tag "Ball", nothing else) to pass through them.
#include <string>

#include "board/add_ball.h"
#include "board/add_coin.h"
#include "board/cell.h"
#include "board/destroyer.h"
#include "engine/physics_components.h"
#include "engine/platform/platform.h"
#include "launcher/ball.h"
#include "launcher/player.h"
#include "match/game_manager.h"
#include "services/ad_service.h"
#include "tests/support/play_scene_fixture.h"
#include "vocabulary/constants.h"

namespace boardtest {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using Ferrowind::Glimra::AddBall;
using Ferrowind::Glimra::AddCoin;
using Ferrowind::Glimra::Cell;
using Ferrowind::Glimra::Destroyer;
using Ferrowind::Glimra::GameManager;

class BoardTest : public scenetest::PlaySceneTest {
  protected:
    explicit BoardTest(std::uint64_t seed = 7) : PlaySceneTest(seed) {}

    void SetUp() override {
        engine::platform::Reset();
        services::AdService::Instance().ResetForTests();
        PlaySceneTest::SetUp();
        ASSERT_FALSE(gm().setUpFailed) << gm().setUpError;
    }
    void TearDown() override {
        PlaySceneTest::TearDown();
        services::AdService::Instance().ResetForTests();
        engine::platform::Reset();
    }

    GameManager& gm() { return *scene.gameManager; }

    /// Local position of a board cell; board rows are 0 (where rows appear), -1, -2 ... down.
    Vec3 LocalCell(int column, int row) { return gm().GetPositionFromModel(column, -row); }
    Vec2 WorldCell(int column, int row) {
        return gm().gridContainer->transform().TransformPoint(LocalCell(column, row)).xy();
    }

    /// A brick from the scene's template `t`, placed, scaled, subscribed and listed as the
    /// row generator does it.
    Cell& PlaceBrick(int column, int row, int count, std::size_t t = 0) {
        GameObject& o = world.Instantiate(gm().brickTemplates.at(t), gm().gridContainer);
        o.transform().SetLocalScale(o.transform().localScale() * (gm().stepX * 0.95f));
        o.transform().SetLocalPosition(LocalCell(column, row));
        Cell& c = *o.GetComponent<Cell>();
        c.OnDestroyedByBall.Add(&gm(), &GameManager::Cell_OnDestroyedByBall);
        gm().cells.emplace_back(o);
        c._count = count;
        c.SetCount(count);
        c.SetColors(gm().cellColors, gm().colorStep);
        return c;
    }

    /// A pick-up or destroyer from one of the scene's templates, registered like new ones.
    GameObject& PlacePiece(const engine::Prefab& prefab, int column, int row) {
        GameObject& o = world.Instantiate(prefab, gm().gridContainer);
        if (auto* p = o.GetComponent<AddBall>())
            p->OnCollision.Add(&gm(), &GameManager::AddBall_OnCollision);
        if (auto* p = o.GetComponent<AddCoin>())
            p->OnCollision.Add(&gm(), &GameManager::AddCoin_OnCollision);
        if (auto* d = o.GetComponent<Destroyer>()) gm().AddDestroyer(d);
        o.transform().SetLocalPosition(LocalCell(column, row));
        o.transform().SetLocalScale(o.transform().localScale() * gm().stepX);
        gm().cells.emplace_back(o);
        return o;
    }

    /// A bare ball: only the tag, the layer and a moving circle.
    GameObject& ShootBall(Vec2 from, Vec2 velocity) {
        GameObject& o = world.CreateObject("TestBall");
        o.SetTag(std::string(Ferrowind::Glimra::Constants::BALL_TAG));
        o.SetLayer(world.Layer("Ball"));
        o.transform().SetPosition(from);
        o.AddComponent<engine::CircleCollider>(0.09f);
        o.AddComponent<engine::Rigidbody>(engine::BodyKind::Dynamic, 0.0f).SetVelocity(velocity);
        return o;
    }

    /// One of the launcher's own balls, launched from `from` along `direction`.
    Ferrowind::Glimra::Ball& LaunchRealBall(Vec2 from, Vec2 direction, float speed = 15.0f) {
        Ferrowind::Glimra::Player& p = *scene.player;
        GameObject& o = world.Instantiate(p.ballTemplate);
        o.SetActive(false);
        o.transform().SetLocalScale(o.transform().localScale() * p.BallScale);
        o.transform().SetPosition(from);
        auto& b = *o.GetComponent<Ferrowind::Glimra::Ball>();
        b.target = &p.gameObject();
        b.Speed = speed;
        b.Direction = direction.Normalized();
        o.SetActive(true);
        return b;
    }

    bool InCells(const GameObject& o) {
        for (const auto& r : gm().cells) {
            if (r.unsafe() == &o) return true;
        }
        return false;
    }
};

}  // namespace boardtest
