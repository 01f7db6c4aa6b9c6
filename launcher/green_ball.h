#pragma once
// The green ball that shows a ball won from a pick-up: it falls to the floor, waits there,
// and at the end of the turn travels to the launcher and goes back into its pool.
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/physics_components.h"
#include "engine/routine.h"

namespace Ferrowind::Glimra {

class GreenBall : public engine::Behaviour {
  public:
    bool hasGrounded = false;
    engine::GameObject* target = nullptr;
    float Speed = 0.0f;  // set by the scene
    /// Raised by the launcher when the turn ends.
    engine::Event<> hitFloor;
    bool canCallGrounded = false;
    engine::CircleCollider* collider = nullptr;

    void Grounded();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    engine::Routine WaitForGrounded();
};

}  // namespace Ferrowind::Glimra
