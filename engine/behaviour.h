#pragma once
// The base of every game behaviour. The engine calls, in this frame order (engine/world.h):
// Awake (created), OnEnable, Start (once, before its first frame), FixedUpdate (every
// physics step), the contact and trigger notifications (after each step), Update (every
// frame), OnDisable, OnDestroy. Only behaviours of active objects hear anything.
#include "engine/component_types.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Behaviour : public Component {
  public:
    Behaviour() : Component(BehaviourKind{}) {}
    /// Runs the routine's first part now; it belongs to this behaviour from then on.
    /// An inactive behaviour cannot start routines (the null handle is returned).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool started() const { return started_; }

  protected:
    friend class PhysicsBridge;  // delivers the contacts
    friend class RoutineScheduler;
    friend class World;
    virtual void Start() {}
    // Not overridden: the world learns so at the first call and stops calling.
    virtual void Update() { updateIsEmpty_ = true; }
    virtual void FixedUpdate() { fixedUpdateIsEmpty_ = true; }
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

  private:
    bool started_ = false;
    bool startQueued_ = false;
    // Routines of this behaviour the world still holds: switching off a ball with none (the
    // usual case) need not look through every routine of the scene.
    std::uint32_t routinesHeld_ = 0;
    bool updateIsEmpty_ = false;
    bool fixedUpdateIsEmpty_ = false;
};

/// The component as a behaviour, or null.
inline Behaviour* AsBehaviour(Component& c) {
    return c.isBehaviour() ? static_cast<Behaviour*>(&c) : nullptr;
}

}  // namespace engine
