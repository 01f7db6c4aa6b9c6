/*
 * Passes routine calls on to the world: starting and stopping all name this behaviour, stopping
 * one needs only its handle.
 */
#include "engine/behaviour.h"

#include "engine/world.h"

namespace engine {

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return world().StartRoutineFor(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    world().StopRoutine(handle);
}

void Behaviour::StopAllRoutines() {
    world().StopRoutinesOf(*this);
}

}  // namespace engine
