#pragma once
// The coin pick-up: the first ball through it wins one coin.
#include "engine/behaviour.h"
#include "engine/event.h"

namespace Ferrowind::Glimra {

class AddCoin : public engine::Behaviour {
  public:
    /// Raised once, with this pick-up, when a ball collects it.
    engine::Event<AddCoin*> OnCollision;

    bool collected() const { return collected_; }

  protected:
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    bool collected_ = false;
};

}  // namespace Ferrowind::Glimra
