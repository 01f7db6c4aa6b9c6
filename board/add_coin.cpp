#include "board/add_coin.h"

#include "engine/physics_components.h"
#include "engine/world.h"
#include "vocabulary/constants.h"

namespace Ferrowind::Glimra {

void AddCoin::OnTriggerEnter(engine::Collider& other) {
    // Removal completes at the end of the frame: only the first ball collects.
    if (collected_) return;
    if (!other.gameObject().CompareTag(Constants::BALL_TAG)) return;
    collected_ = true;
    OnCollision.Raise(this);
    world().Destroy(gameObject());
}

}  // namespace Ferrowind::Glimra
