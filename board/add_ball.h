#pragma once
// The ball pick-up: the first ball through it wins one more ball for the next turn. Its
// border pulses, each pick-up with its own phase.
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/math.h"

namespace Ferrowind::Glimra {

class AddBall : public engine::Behaviour {
  public:
    /// The part that pulses. Set in the template.
    engine::GameObject* border = nullptr;
    /// Raised once, with this pick-up, when a ball collects it.
    engine::Event<AddBall*> OnCollision;
    engine::Vec3 startScale{1.0f, 1.0f, 1.0f};
    /// Pulse clock, seconds.
    float count = 0.0f;

    bool collected() const { return collected_; }

  protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    bool collected_ = false;
};

}  // namespace Ferrowind::Glimra
