#pragma once
// The visible world rectangle of the main (orthographic) camera.
#include "engine/math.h"

namespace Ferrowind::Glimra {

class CameraTools {
  public:
    /// (camera x - W/2, camera y - H/2, W, H) with H = 2 x half-height and W = H x aspect.
    static engine::Rect GetScreenRect();
};

}  // namespace Ferrowind::Glimra
