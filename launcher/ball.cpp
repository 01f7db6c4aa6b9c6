#include "launcher/ball.h"

namespace Ferrowind::Glimra {

void Ball::SetColor(engine::Color) {}
void Ball::Awake() {}
void Ball::OnEnable() {}
void Ball::OnDisable() {}
void Ball::FixedUpdate() {}
void Ball::OnCollisionEnter(const engine::Collision&) {}
void Ball::OnCollisionStay(const engine::Collision&) {}
void Ball::OnCollisionExit(const engine::Collision&) {}
void Ball::OnTriggerEnter(engine::Collider&) {}
void Ball::Reflect(const engine::Collision&) {}
engine::Routine Ball::EnableCanCount() { co_return; }

}  // namespace Ferrowind::Glimra
