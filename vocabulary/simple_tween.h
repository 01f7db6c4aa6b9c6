#pragma once
// A timed straight-line move of one object, used for the board's one-cell slide.
#include "engine/math.h"
#include "engine/object.h"

namespace Ferrowind::Utils {

class SimpleTween {
  public:
    /// Moves `transform` from `startPosition` to `endposition` (world) at constant speed over
    /// `time` seconds of game time, after waiting `delay` seconds (a delay of 0 still waits
    /// until the next frame). The move runs as a routine of the object's own behaviour, so it
    /// stops for good when the object is destroyed or made inactive.
    static void DOMove(engine::Transform& transform, engine::Vec3 startPosition,
                       engine::Vec3 endposition, float time, float delay);
};

}  // namespace Ferrowind::Utils
