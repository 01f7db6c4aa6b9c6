/*
 * Runs coroutines in slices and keeps each suspended one in routines_ until it finishes or is
 * stopped. Start and ResumeDue both go through Resume, which runs one slice and then either drops
 * the entry or records when it was suspended. Dropping only empties the entry, so indexes stay
 * valid while a pass or a nested Start is under way; Compact removes the empty entries later.
 */
#include "engine/routine_scheduler.h"

#include <algorithm>

#include "engine/behaviour.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() {
    DestroyAll();
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    Entry e;
    e.handle = routine.Release();
    if (!e.handle) return {};
    e.owner = &owner;
    e.id = ++nextId_;
    routines_.push_back(e);
    ++owner.routinesHeld_;
    RoutineHandle h{e.id};
    Resume(routines_.size() - 1);
    return h;
}

void RoutineScheduler::Resume(std::size_t index) {
    Routine::Handle h = routines_[index].handle;
    routines_[index].running = true;
    // A suspension that sets no kind leaves None, which ResumeDue never finds due.
    h.promise().wait = WaitKind::None;
    h.resume();
    Entry& e = routines_[index];  // the vector may have grown meanwhile
    e.running = false;
    if (h.done() || e.cancelled) {
        Drop(e);
        return;
    }
    e.suspendedFrame = clock_.frameCount;
    // A routine resumed in pass 7 gets stamp 7, so that pass skips it; pass 8, even in the same
    // frame, may take it if it waits for the end of the frame.
    e.suspendStamp = phaseStamp_;
    e.resumeAt = clock_.time + h.promise().waitSeconds;
}

void RoutineScheduler::ResumeDue(bool endOfFrame) {
    const std::uint64_t pass = ++phaseStamp_;
    // Routines started by a resumed one land beyond n; Start has already run their first slice.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = routines_[i];
        if (!e.handle || e.running || e.cancelled) continue;
        WaitKind w = e.handle.promise().wait;
        bool due = false;
        if (endOfFrame) {
            due = w == WaitKind::EndOfFrame;
        } else if (e.suspendedFrame < clock_.frameCount) {
            due = w == WaitKind::NextFrame || (w == WaitKind::Seconds && clock_.time >= e.resumeAt);
        }
        // A wait begun during this very pass belongs to a later one.
        if (!due || e.suspendStamp >= pass) continue;
        Resume(i);
    }
}

void RoutineScheduler::Cancel(Entry& e) {
    if (e.running) {
        // A coroutine may not be destroyed while it executes, so Resume drops it once control
        // comes back.
        e.cancelled = true;
    } else {
        Drop(e);
    }
}

void RoutineScheduler::Drop(Entry& e) {
    e.handle.destroy();
    e.handle = nullptr;
    --e.owner->routinesHeld_;
    dirty_ = true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (handle.IsNull()) return;
    for (auto& e : routines_) {
        if (e.id != handle.id || !e.handle) continue;
        Cancel(e);
        return;
    }
}

void RoutineScheduler::StopAllOf(const Behaviour& owner) {
    if (owner.routinesHeld_ == 0) return;
    for (auto& e : routines_) {
        if (e.owner == &owner && e.handle) Cancel(e);
    }
}

std::size_t RoutineScheduler::count() const {
    std::size_t n = 0;
    for (const auto& e : routines_) n += (e.handle && !e.cancelled) ? 1 : 0;
    return n;
}

void RoutineScheduler::Compact() {
    if (!dirty_) return;
    // Erasing shifts indexes, so no Resume may be on the stack here.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const Entry& e) { return !e.handle; }),
                    routines_.end());
    dirty_ = false;
}

void RoutineScheduler::DestroyAll() {
    // The owners may be gone already: only the frames are freed.
    for (auto& e : routines_) {
        if (e.handle) e.handle.destroy();
    }
    routines_.clear();
}

}  // namespace engine
