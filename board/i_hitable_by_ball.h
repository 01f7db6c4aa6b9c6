#pragma once
// Anything a ball can hit. Bricks implement it; balls and line destroyers call BallHit.
#include <functional>

#include "engine/event.h"

namespace Ferrowind::Glimra {

class IHitableByBall;

/// Called once when a hitable is destroyed; `sender` is the hitable itself.
using OnDestroyedEventHandler = std::function<void(IHitableByBall* sender)>;

class IHitableByBall {
  public:
    virtual ~IHitableByBall() = default;
    /// Adds a handler at the end of OnDestroyedByBall; the id removes it again.
    virtual engine::ListenerId AddOnDestroyedByBall(OnDestroyedEventHandler handler) = 0;
    virtual void RemoveOnDestroyedByBall(engine::ListenerId id) = 0;
    /// Takes one hit.
    virtual void BallHit() = 0;
};

}  // namespace Ferrowind::Glimra
