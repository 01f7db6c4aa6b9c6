/*
 * Moves a task into a coroutine, so it outlives the caller's copy; a null behaviour gets an empty
 * handle and nothing runs.
 */
#include "screens/timer.h"

#include <utility>

engine::RoutineHandle Timer::Schedule(engine::Behaviour* _behaviour, float delay, Task task) {
    behaviour = _behaviour;
    if (_behaviour == nullptr) return {};
    return _behaviour->StartRoutine(DoTask(std::move(task), delay));
}

engine::Routine Timer::DoTask(Task task, float delay) {
    co_await engine::WaitSeconds{delay};
    if (task) task();
}
