#pragma once
// Routines: timed sequences written as coroutines and owned by a behaviour.
//
//   engine::Routine Blink() {
//       line.SetActive(true);
//       co_await engine::WaitSeconds{0.1f};   // game time: stands still at time scale 0
//       line.SetActive(false);
//   }
//   StartRoutine(Blink());
//
// The first part runs at once, inside StartRoutine. A routine ends for good when its owner
// is deactivated or destroyed (or it is stopped); it never resumes after that.
// Waits: WaitSeconds (game time; 0 still lasts until the next frame), NextFrame, EndOfFrame.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/coro.h"

namespace engine {

class Behaviour;

enum class WaitKind : std::uint8_t { None, Seconds, NextFrame, EndOfFrame };

/// Coroutine frames come from a small free-list pool so steady play allocates nothing.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* p, std::size_t size);

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double waitSeconds = 0.0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Suspended at first so StartRoutine can register it before the first part runs.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        static void* operator new(std::size_t size) { return AllocateRoutineFrame(size); }
        static void operator delete(void* p, std::size_t size) { FreeRoutineFrame(p, size); }
    };

    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    /// Hands the frame over (to the world's routine runner).
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

  private:
    Handle handle_ = nullptr;
};

namespace detail {
template <WaitKind K>
struct SimpleWait {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = K;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits this many seconds of scaled game time.
struct WaitSeconds : detail::SimpleWait<WaitKind::Seconds> {
    explicit WaitSeconds(float s) { seconds = s; }
};
/// Waits until the next frame's routine phase.
struct NextFrame : detail::SimpleWait<WaitKind::NextFrame> {};
/// Waits until the current frame has been drawn.
struct EndOfFrame : detail::SimpleWait<WaitKind::EndOfFrame> {};

/// Identifies a started routine so it can be stopped; 0 means none.
struct RoutineHandle {
    std::uint64_t id = 0;
    constexpr bool IsNull() const { return id == 0; }
    constexpr bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
