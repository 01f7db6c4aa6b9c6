/*
 * Slides an object in a straight line by setting its position once per frame from a routine, which
 * runs on a behaviour already on the object or on one added for it.
 */
#include "vocabulary/simple_tween.h"

#include "engine/behaviour.h"
#include "engine/routine.h"
#include "engine/world.h"

namespace Ferrowind::Utils {

namespace {

// Carries the move for an object that has no behaviour of its own.
class TweenHost : public engine::Behaviour {};

engine::Routine DOMoveRoutine(engine::Transform& transform, engine::Vec3 startPosition,
                              engine::Vec3 endposition, float time, float delay) {
    co_await engine::WaitSeconds{delay};
    transform.SetPosition(startPosition);
    float count = 0.0f;
    while (count < time) {
        // Time is added before the position is set, so the first pass already moves: with time 0.5
        // and a delta of 0.1, t starts at 0.2.
        count += transform.gameObject().world().time().deltaTime;
        const float t = engine::Clamp01(count / time);
        transform.SetPosition(startPosition + (endposition - startPosition) * t);
        co_await engine::NextFrame{};
    }
    // When time is zero or negative the loop is skipped, and this line alone places the object.
    transform.SetPosition(endposition);
}

}  // namespace

void SimpleTween::DOMove(engine::Transform& transform, engine::Vec3 startPosition,
                         engine::Vec3 endposition, float time, float delay) {
    engine::GameObject& object = transform.gameObject();
    auto* owner = object.GetComponent<engine::Behaviour>();
    if (owner == nullptr) owner = &object.AddComponent<TweenHost>();
    owner->StartRoutine(DOMoveRoutine(transform, startPosition, endposition, time, delay));
}

}  // namespace Ferrowind::Utils
