#pragma once
// What makes a match play the way it does, in one place: the speed of the balls, the launch
// cadence, the grid, the difficulty steps, the weights and probabilities of what a new row
// holds, and which layers of the scene collide.
namespace engine {
class World;
}
namespace Ferrowind::Glimra {
class GameManager;
}

namespace scene {

/// World units per second, for every ball: the volley and the green balls.
inline constexpr float kBallSpeed = 15.0f;

/// Layers of the board's pieces.
inline constexpr const char* kBrickLayer = "Brick";
inline constexpr const char* kPowerUpLayer = "PowerUp";

/// The controller's starting values. The brick weights follow the order of the brick
/// templates the board builds: square, then the four triangles.
void ApplyMatchTuning(Ferrowind::Glimra::GameManager& gm);

/// Board pieces never touch one another; pick-ups and destroyers touch the walls so they
/// can notice the floor.
void SetUpBoardCollisions(engine::World& world);
/// Balls pass through one another, the launcher and green balls; green balls meet only the
/// walls and the floor, and fall; the loss trigger ignores the walls it spans.
void SetUpLauncherCollisions(engine::World& world);

}  // namespace scene
