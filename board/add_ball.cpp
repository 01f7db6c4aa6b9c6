/*
 * Runs a pulsing pick-up that a ball collects once and that touching the floor switches off. Start
 * or RestorePulseClock sets the clock and the resting scale, Update advances the clock, and Pulse
 * works out the border's scale from both.
 */
#include "board/add_ball.h"

#include <cmath>

#include "engine/physics_components.h"
#include "engine/random.h"
#include "engine/world.h"
#include "vocabulary/constants.h"

namespace Ferrowind::Glimra {

void AddBall::Start() {
    if (clockRestored_) return;
    count = engine::Rng().Range(0.0f, 3.1415927f);
    if (border) startScale = border->transform().localScale();
}

void AddBall::RestorePulseClock(float clock) {
    // Read before Pulse writes the border's scale, or the swing would become part of the resting
    // size.
    if (border) startScale = border->transform().localScale();
    count = clock;
    clockRestored_ = true;
    Pulse();
}

void AddBall::Update() {
    count += world().time().deltaTime;
    Pulse();
}

void AddBall::Pulse() {
    if (border)
        border->transform().SetLocalScale(startScale * (1.0f + std::sin(count * 10.0f) * 0.1f));
}

void AddBall::OnTriggerEnter(engine::Collider& other) {
    // Removal completes at the end of the frame: only the first ball collects.
    if (collected_) return;
    const engine::GameObject& o = other.gameObject();
    if (o.CompareTag(Constants::BALL_TAG)) {
        collected_ = true;
        // Stored before the event is raised, so listeners calling CountsFor already get the final
        // answer.
        collector_ = o.id();
        OnCollision.Raise(this);
        world().Destroy(gameObject());
    } else if (o.CompareTag(Constants::FLOOR_TAG)) {
        gameObject().SetActive(false);
    }
}

}  // namespace Ferrowind::Glimra
