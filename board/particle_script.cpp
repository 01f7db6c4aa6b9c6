/*
 * OnEnable starts the countdown routine, which ends by deactivating its own object.
 */
#include "board/particle_script.h"

#include "engine/world.h"

namespace Ferrowind::Glimra {

void ParticleScript::OnEnable() {
    StartRoutine(Disable());
}

engine::Routine ParticleScript::Disable() {
    co_await engine::WaitSeconds{1.0f};
    gameObject().SetActive(false);
}

}  // namespace Ferrowind::Glimra
