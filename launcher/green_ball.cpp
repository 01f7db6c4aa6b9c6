#include "launcher/green_ball.h"

namespace Ferrowind::Glimra {

void GreenBall::Grounded() {}
void GreenBall::Awake() {}
void GreenBall::OnEnable() {}
void GreenBall::OnDisable() {}
void GreenBall::Update() {}
void GreenBall::OnTriggerEnter(engine::Collider&) {}
engine::Routine GreenBall::WaitForGrounded() { co_return; }

}  // namespace Ferrowind::Glimra
