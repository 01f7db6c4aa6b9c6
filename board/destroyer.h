#pragma once
// A line destroyer: every ball entry flashes its beams and hits each listed brick once.
// The controller fills the list at every turn start through AddCells.
#include <vector>

#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace Ferrowind::Glimra {

class Cell;

class Destroyer : public engine::Behaviour {
  public:
    /// Bricks to hit, in the order they were added, without repeats. Not owned.
    std::vector<engine::Ref<Cell>> cells;
    /// Raised on every ball entry.
    engine::Event<Destroyer*> OnCollision;
    /// Never raised here: the controller raises it at each turn start.
    engine::Event<Destroyer*> AddCells;
    /// Raised on every ball entry, after OnCollision.
    engine::Event<Destroyer*> AddDestroyerToList;
    bool isHorizontal = false;
    bool isVertical = false;
    /// The part that pulses (its pictures). Set in the template. The trigger itself keeps its
    /// size: a pulse on the frame clock must not decide which balls enter.
    engine::GameObject* look = nullptr;
    engine::Vec3 startScale{1.0f, 1.0f, 1.0f};
    float count = 0.0f;
    /// Beam graphics, lit during a flash. Set in the template.
    std::vector<engine::GameObject*> line;

    /// A destroyer rebuilt from a saved match takes up its pulse where it stood. Call before
    /// its first frame.
    void RestorePulseClock(float clock);

    /// Appends `c` unless it is already listed.
    void AddInRow(Cell* c);
    engine::Routine LineOnOff();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    void Pulse();

    engine::RoutineHandle flash_;
    bool clockRestored_ = false;
};

}  // namespace Ferrowind::Glimra
