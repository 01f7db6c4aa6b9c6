#pragma once
// For pictures of the aim: a finger pressed on the board once the launcher waits for a shot,
// dragged to a point a given angle from straight up, and held there.
#include "engine/math.h"

namespace scene {
struct PlayScene;
}

namespace app {

class HeldAim {
  public:
    /// `degrees` from straight up, positive to the right.
    HeldAim(scene::PlayScene& scene, float degrees);
    /// Queues this frame's touch, if any is still due.
    void BeforeFrame();

  private:
    scene::PlayScene& scene_;
    engine::Vec2 direction_;
    int step_ = 0;  // 0: waiting to press, 1: pressed, 2: dragged and held
};

}  // namespace app
