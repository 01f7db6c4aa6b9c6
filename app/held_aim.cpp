#include "app/held_aim.h"

#include <cmath>

#include "engine/world.h"
#include "launcher/input_manager.h"
#include "launcher/player.h"
#include "scene/play_scene.h"

namespace app {

HeldAim::HeldAim(scene::PlayScene& scene, float degrees) : scene_(scene) {
    const float r = degrees * engine::kDegToRad;
    direction_ = {std::sin(r), std::cos(r)};
}

void HeldAim::BeforeFrame() {
    if (step_ >= 2 || scene_.world == nullptr || scene_.player == nullptr) return;
    // The launcher listens for a release only while it waits for a shot.
    if (!Ferrowind::Glimra::InputManager::OnSwipeEnded.HasHandlers()) return;
    engine::World& w = *scene_.world;
    const engine::Vec2 from = scene_.player->transform().position().xy();
    const engine::Rect view = w.camera().WorldRect();
    // Up to two units out, but kept on the board.
    constexpr float kMargin = 0.15f;
    float length = 2.0f;
    const engine::Vec2 d = direction_;
    if (d.x > 1e-4f) length = std::fmin(length, (view.xMax() - kMargin - from.x) / d.x);
    if (d.x < -1e-4f) length = std::fmin(length, (view.xMin() + kMargin - from.x) / d.x);
    if (d.y < -1e-4f) length = std::fmin(length, (view.yMin() + kMargin - from.y) / d.y);
    const engine::Vec2 at = from + d * length;
    // Pressed a little short of the aim point, so the drag there is a real move.
    const engine::Vec2 press = from + d * (length * 0.8f);
    if (step_ == 0) {
        w.input().QueuePress(w.camera().WorldToScreenPoint({press.x, press.y, 0.0f}));
    } else {
        w.input().QueueMove(w.camera().WorldToScreenPoint({at.x, at.y, 0.0f}));
    }
    ++step_;
}

}  // namespace app
