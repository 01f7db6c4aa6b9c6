/*
 * Collects raw pointer and back-key events as they arrive and turns them into per-frame state in
 * BeginFrame. Queuing alone changes nothing the game can read, and events left over wait for the
 * next BeginFrame.
 */
#include "engine/input.h"

namespace engine {

void Input::QueuePress(Vec2 screen, int finger) {
    queue_.push_back({Kind::Press, screen, finger});
}
void Input::QueueMove(Vec2 screen, int finger) {
    queue_.push_back({Kind::Move, screen, finger});
}
void Input::QueueRelease(Vec2 screen, int finger) {
    queue_.push_back({Kind::Release, screen, finger});
}
void Input::QueueBackKey() {
    queue_.push_back({Kind::Back, {}, 0});
}

void Input::BeginFrame() {
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    otherPressThisFrame_ = false;
    backThisFrame_ = false;
    backTaken_ = false;
    carry_.clear();
    bool transitioned = false;
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        const Raw& e = queue_[i];
        // Moves and back keys after the transition still apply: Press, Move, Release gives a press
        // at the moved position now and leaves the release queued.
        if (transitioned && (e.kind == Kind::Press || e.kind == Kind::Release)) {
            // A second press or release waits for the next frame, with all that follows.
            carry_.assign(queue_.begin() + static_cast<std::ptrdiff_t>(i), queue_.end());
            break;
        }
        switch (e.kind) {
            case Kind::Press:
                if (held_) {  // a second finger moves nothing, but the game may want to know
                    otherPressThisFrame_ = otherPressThisFrame_ || e.finger != finger_;
                    break;
                }
                held_ = true;
                pressedThisFrame_ = true;
                position_ = e.screen;
                finger_ = e.finger;
                transitioned = true;
                break;
            case Kind::Move:
                if (held_ && e.finger == finger_) position_ = e.screen;
                break;
            case Kind::Release:
                // Another finger's release is dropped. finger_ keeps its value after a real one,
                // so firstFingerId still answers in the release frame.
                if (!held_ || e.finger != finger_) break;
                held_ = false;
                releasedThisFrame_ = true;
                position_ = e.screen;
                transitioned = true;
                break;
            case Kind::Back:
                backThisFrame_ = true;
                break;
        }
    }
    // Without a break carry_ is empty here, so the swap empties the queue; otherwise just the
    // unread tail stays.
    queue_.swap(carry_);
}

}  // namespace engine
