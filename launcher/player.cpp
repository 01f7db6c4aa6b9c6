#include "launcher/player.h"

namespace Ferrowind::Glimra {

Player::~Player() = default;
void Player::SetUpBalls() {}
void Player::AddBall() {}
void Player::StartTurn() {}
void Player::ResetBalls() {}
void Player::ChangeballColor() {}
void Player::OnLose(engine::Collider*) {}
void Player::SetUpTrajectoryDots() {}
void Player::CreateGreenBall(engine::Vec3) {}
void Player::StartFiring(engine::Vec3) {}
void Player::Fire(engine::Vec3) {}
void Player::EndFiring(engine::Vec3) {}
void Player::OnBallHitWall(Ball*) {}
void Player::SetNRemainingBalls(int) {}
void Player::DisplayNRemainingBalls(bool) {}
void Player::OnDisable() {}
void Player::OnTriggerEnter(engine::Collider&) {}
void Player::SubscribeToInputManager() {}
void Player::UnsubscribeToInputManager() {}
engine::Routine Player::SpawnBallsRoutine(engine::Vec3) { co_return; }
engine::Routine Player::OnHitWall(Ball*) { co_return; }
void Player::HandleTouchMove() {}
void Player::DoRayCast(const engine::RaycastHit&, engine::Vec2) {}
void Player::DrawPath() {}
void Player::DrawSubPath(int, int, int&) {}
engine::Color Player::CurrentColor() const { return {}; }

}  // namespace Ferrowind::Glimra
