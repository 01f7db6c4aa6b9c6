#pragma once
// Runs a task once after a delay of scaled game time, on a behaviour's routine: the task is
// dropped if that behaviour's object is deactivated or destroyed first.
#include <functional>

#include "engine/behaviour.h"
#include "engine/routine.h"

class Timer {
  public:
    using Task = std::function<void()>;

    /// The behaviour passed to the latest Schedule (for reading only; it may be gone).
    static inline engine::Behaviour* behaviour = nullptr;

    /// Starts DoTask on `_behaviour`. A delay of 0 runs the task on the next frame.
    /// The handle lets the caller stop the task before it runs.
    static engine::RoutineHandle Schedule(engine::Behaviour* _behaviour, float delay, Task task);
    static engine::Routine DoTask(Task task, float delay);
};
