/*
 * Writes fixed starting values into the match controller and switches off collisions between
 * chosen pairs of layers. The two collision functions only ever turn pairs off, so a pair they
 * don't name, such as bricks against balls, keeps the setting it already had.
 */
#include "scene/gameplay_tuning.h"

#include "engine/world.h"
#include "match/game_manager.h"
#include "vocabulary/constants.h"

namespace scene {

namespace Walls = Ferrowind::Glimra::Walls;

void ApplyMatchTuning(Ferrowind::Glimra::GameManager& gm) {
    // Green balls take their speed from the same constant, so changing it there keeps both kinds
    // equal.
    gm.speed = kBallSpeed;
    gm.spawnFrequency = 0.06f;
    gm.numberOfColumn = 7;
    gm.nTurnToUpgradeMaxCellCount = 1;
    gm.upgradeMaxCellCount = 2;
    gm.nTurnToUpgradeMinCellCount = 4;
    gm.upgradeMinCellCount = 1;
    gm.colorStep = 10;
    gm.numberOfPlayToShowInterstitial = 3;
    gm.brickProbability = 0.3f;
    gm.powerUpProbability = 0.1f;
    gm.emptyProbabilty = 0.2f;
    gm.addBallProbability = 0.75f;
    // Squares are the common brick; the four triangles turn bounces.
    gm.brickProbabilities = {0.6f, 0.1f, 0.1f, 0.1f, 0.1f};
}

void SetUpBoardCollisions(engine::World& world) {
    world.Layer(Walls::WALL_LAYER);
    world.Layer(kBrickLayer);
    world.Layer(kPowerUpLayer);
    world.SetLayerCollision(kBrickLayer, kBrickLayer, false);
    world.SetLayerCollision(kBrickLayer, kPowerUpLayer, false);
    world.SetLayerCollision(kPowerUpLayer, kPowerUpLayer, false);
    world.SetLayerCollision(kBrickLayer, Walls::WALL_LAYER, false);
}

void SetUpLauncherCollisions(engine::World& world) {
    // The physics world takes layer numbers, which lets the loop below sweep them.
    const int ball = world.Layer("Ball");
    const int player = world.Layer("Player");
    const int green = world.Layer("GreenBall");
    const int wall = world.Layer(Walls::WALL_LAYER);
    engine::physics::CollisionWorld& physics = world.physics();
    physics.SetLayerCollision(ball, ball, false);
    physics.SetLayerCollision(ball, player, false);
    physics.SetLayerCollision(ball, green, false);
    // Covers all 32 numbers, the green layer's own included: were the wall layer 3, then 0 to 2
    // and 4 to 31 would be switched off.
    for (int layer = 0; layer < 32; ++layer) {
        if (layer != wall) physics.SetLayerCollision(green, layer, false);
    }
    // The player's pair with bricks is left alone, since the loss trigger relies on it.
    physics.SetLayerCollision(player, wall, false);
    // Nothing else in the game has gravity.
    physics.SetGravity({0.0f, -9.81f});
}

}  // namespace scene
