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

    /// Sets the pulse clock of a pick-up rebuilt from a saved match; Start then keeps it
    /// instead of drawing a fresh phase (which would take a draw the saved match never had).
    void RestorePulseClock(float clock);

    bool collected() const { return collected_; }
    /// True for the ball that collected this pick-up, and for any ball while it is still
    /// uncollected: only that ball drops the green ball that shows the win.
    bool CountsFor(const engine::GameObject& ball) const {
        return !collected_ || collector_ == ball.id();
    }

  protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    void Pulse();

    bool collected_ = false;
    bool clockRestored_ = false;
    engine::ObjectId collector_;
};

}  // namespace Ferrowind::Glimra
