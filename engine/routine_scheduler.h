#pragma once
// The routines of a world's behaviours: each one runs its first part when started, then
// resumes when what it waits for comes (the next frame, some game time, the end of the
// drawn frame). A routine stopped while it runs finishes its current part first; a wait
// begun during a pass belongs to a later pass. The world calls ResumeDue twice a frame.
#include <cstdint>
#include <vector>

#include "engine/game_time.h"
#include "engine/routine.h"

namespace engine {

class Behaviour;

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const GameTime& clock) : clock_(clock) { routines_.reserve(1024); }
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Behaviour& owner);
    /// Resumes what is due: the frame and game-time waits, or the end-of-frame ones.
    void ResumeDue(bool endOfFrame);
    /// Drops the finished and stopped entries (once a frame, when nothing runs).
    void Compact();
    /// Frees every routine frame without running it further (the world is gone).
    void DestroyAll();
    std::size_t count() const;

  private:
    struct Entry {
        Routine::Handle handle;
        Behaviour* owner = nullptr;
        std::uint64_t id = 0;
        long long suspendedFrame = 0;
        std::uint64_t suspendStamp = 0;
        double resumeAt = 0.0;
        bool running = false;
        bool cancelled = false;
    };
    void Resume(std::size_t index);
    void Cancel(Entry& e);
    void Drop(Entry& e);

    const GameTime& clock_;
    std::vector<Entry> routines_;
    std::uint64_t nextId_ = 0;
    std::uint64_t phaseStamp_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
