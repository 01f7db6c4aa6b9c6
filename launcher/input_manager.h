#pragma once
// Turns the player's finger on the play field into class-wide swipe events. Presses
// on the user interface never become swipes, and nothing is read while the game is paused.
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/math.h"

namespace Ferrowind::Glimra {

class InputManager : public engine::Behaviour {
  public:
    /// The world point of a seen press.
    static inline engine::Event<engine::Vec3> OnSwipeStarted;
    /// Each drag frame in which the finger moved: the press point minus the current point.
    static inline engine::Event<engine::Vec3> OnSwipe;
    /// The release of a seen press: the press point minus the release point.
    static inline engine::Event<engine::Vec3> OnSwipeEnded;
    /// A second finger came down during a swipe: the swipe is dropped, and neither its drags
    /// nor its release are reported any more.
    static inline engine::Event<> OnSwipeCancelled;

    // Read by tests; the swipe state itself is only changed by the frame step.
    engine::Vec3 startPositionForTest() const { return startPosition; }
    bool canTouchForTest() const { return canTouch; }

  protected:
    void Update() override;

  private:
    engine::Vec3 PointerWorldPoint() const;

    engine::Vec3 startPosition;
    engine::Vec3 lastPos;
    bool canTouch = false;
    bool cancelled = false;  // until the next press
};

}  // namespace Ferrowind::Glimra
