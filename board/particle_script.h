#pragma once
// The burst effect: switches itself off one second after each activation, which hands it
// back to the controller's effect pool.
#include "engine/behaviour.h"
#include "engine/routine.h"

namespace Ferrowind::Glimra {

class ParticleScript : public engine::Behaviour {
  public:
    engine::Routine Disable();

  protected:
    void OnEnable() override;
};

}  // namespace Ferrowind::Glimra
