/*
 * Turns the current world's camera into a world-space rectangle: half-height 5 and aspect 0.5 at
 * the origin give {-2.5, -5, 5, 10}.
 */
#include "vocabulary/camera_tools.h"

#include "engine/world.h"

namespace Ferrowind::Glimra {

engine::Rect CameraTools::GetScreenRect() {
    const engine::Camera& cam = engine::World::Current().camera();
    const float height = 2.0f * cam.orthographicSize;
    const float width = height * cam.aspect();
    return {cam.position.x - width * 0.5f, cam.position.y - height * 0.5f, width, height};
}

}  // namespace Ferrowind::Glimra
