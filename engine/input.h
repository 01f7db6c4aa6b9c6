#pragma once
// Touch and keyboard input as the game reads it once per frame. The platform (SDL events,
// or a test or the autoplay bot) queues raw events; BeginFrame applies them so that a
// press and its release never land in the same frame: a quick tap is seen as a press in
// one frame and a release in the next, as on a phone.
//
// The primary pointer is the first finger on a touch screen or the left mouse button.
#include <vector>

#include "engine/math.h"

namespace engine {

class Input {
  public:
    // --- platform side ---
    void QueuePress(Vec2 screen, int finger = 0);
    void QueueMove(Vec2 screen, int finger = 0);
    void QueueRelease(Vec2 screen, int finger = 0);
    void QueueBackKey();
    void BeginFrame();

    // --- game side ---
    /// Touches present this frame (a touch released this frame still counts).
    int touchCount() const { return (held_ || releasedThisFrame_) ? 1 : 0; }
    int firstFingerId() const { return finger_; }
    bool pointerDownThisFrame() const { return pressedThisFrame_; }
    bool pointerHeld() const { return held_; }
    bool pointerUpThisFrame() const { return releasedThisFrame_; }
    /// Another finger went down this frame while the primary one is held.
    bool otherFingerDownThisFrame() const { return otherPressThisFrame_; }
    Vec2 pointerPosition() const { return position_; }
    /// The back key was pressed this frame (taken or not).
    bool backKeyDown() const { return backThisFrame_; }
    /// The back key belongs to one behaviour per frame: the first to take it (behaviours
    /// update in the order they were created, so an overlay built before the screens it
    /// covers is asked first). True once, for that behaviour; false for the rest.
    bool TakeBackKey() {
        if (!backThisFrame_ || backTaken_) return false;
        backTaken_ = true;
        return true;
    }

  private:
    enum class Kind { Press, Move, Release, Back };
    struct Raw {
        Kind kind;
        Vec2 screen;
        int finger;
    };
    std::vector<Raw> queue_;
    std::vector<Raw> carry_;
    Vec2 position_;
    int finger_ = 0;
    bool held_ = false;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    bool otherPressThisFrame_ = false;
    bool backThisFrame_ = false;
    bool backTaken_ = false;
};

}  // namespace engine
