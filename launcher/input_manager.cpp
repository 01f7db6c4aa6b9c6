/*
 * Polls the primary pointer each frame and raises static swipe events in world coordinates. A
 * press arms canTouch and stores the start point that drags and the release are measured from. A
 * second finger disarms the swipe.
 */
#include "launcher/input_manager.h"

#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace Ferrowind::Glimra {

engine::Vec3 InputManager::PointerWorldPoint() const {
    engine::World& w = world();
    engine::Vec3 p = w.camera().ScreenToWorldPoint(w.input().pointerPosition());
    p.z = 0.0f;
    return p;
}

void InputManager::Update() {
    engine::World& w = world();
    if (w.time().timeScale == 0.0f) return;
    const engine::Input& in = w.input();
    if (in.touchCount() == 0) return;
    // The over-UI test is for the first touch's finger, which is also the primary pointer.
    if (w.ui().IsPointerOverUI()) return;

    if (in.pointerDownThisFrame()) {
        canTouch = true;
        cancelled = false;
        const engine::Vec3 p = PointerWorldPoint();
        startPosition = p;
        OnSwipeStarted.Raise(p);
    } else if (in.otherFingerDownThisFrame() && canTouch) {
        canTouch = false;
        cancelled = true;
        OnSwipeCancelled.Raise();
    } else if (in.pointerHeld()) {
        // The held branch does not test canTouch, so without this flag the first finger's drags
        // would still be reported after a cancel.
        if (cancelled) return;
        const engine::Vec3 p = PointerWorldPoint();
        if (!engine::SamePoint(p, lastPos)) {
            OnSwipe.Raise(startPosition - p);
            lastPos = p;
        }
    } else if (in.pointerUpThisFrame() && canTouch) {
        canTouch = false;
        const engine::Vec3 p = PointerWorldPoint();
        // Start minus end points against the pull: pressed at (0, 0) and released at (1, -3) gives
        // (-1, 3).
        if (!engine::SamePoint(startPosition, p)) OnSwipeEnded.Raise(startPosition - p);
    }
}

}  // namespace Ferrowind::Glimra
