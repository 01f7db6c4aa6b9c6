/*
 * Takes a won ball through fall, wait and return. Enabling makes its collider a trigger, and the
 * floor sets canCallGrounded. Raising hitFloor starts a routine that waits for that flag, then
 * sets hasGrounded, which lets Update move the ball.
 */
#include "launcher/green_ball.h"

#include "engine/world.h"
#include "launcher/player.h"
#include "vocabulary/constants.h"

namespace Ferrowind::Glimra {

void GreenBall::Awake() {
    collider = gameObject().GetComponent<engine::CircleCollider>();
}

void GreenBall::OnEnable() {
    hasGrounded = false;
    // Falls through the board until it meets the floor.
    if (collider) collider->SetTrigger(true);
    canCallGrounded = false;
    hitFloor.Add(this, &GreenBall::Grounded);
}

void GreenBall::OnDisable() {
    hitFloor.Remove(this, &GreenBall::Grounded);
}

void GreenBall::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(Constants::FLOOR_TAG)) return;
    if (collider) collider->SetTrigger(false);
    canCallGrounded = true;
}

void GreenBall::Grounded() {
    StartRoutine(WaitForGrounded());
}

// The turn can end mid-fall; this wait keeps the ball from leaving before it reaches the floor.
engine::Routine GreenBall::WaitForGrounded() {
    while (!canCallGrounded) co_await engine::NextFrame{};
    hasGrounded = true;
}

void GreenBall::Update() {
    if (!hasGrounded || target == nullptr) return;
    const engine::Vec3 goal = target->transform().position();
    const float step = Speed * world().time().deltaTime;
    transform().SetPosition(engine::MoveTowards(transform().position(), goal, step));
    if (!engine::SamePoint(transform().position(), goal)) return;
    // Player::EndVolley erased this ball from the list, so arrival puts it back for
    // CreateGreenBall to reuse.
    if (Player* player = target->GetComponent<Player>()) player->greenballs.push_back(this);
    gameObject().SetActive(false);
}

}  // namespace Ferrowind::Glimra
