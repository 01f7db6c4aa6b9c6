#include "scene/play_scene.h"

namespace scene {

PlayScene BuildPlayScene(engine::World& world, const SceneOptions& options) {
    PlayScene s;
    s.world = &world;
    SetUpCamera(world);
    BuildAudio(world, s, options);
    // Services before screens: the video card and the game-services lists update first, so
    // they take the back key before the screen manager sees it.
    BuildServices(world, s);
    BuildScreens(world, s);
    BuildBoard(world, s);
    BuildLauncher(world, s);
    return s;
}

void SetUpCamera(engine::World& world) {
    engine::Camera& cam = world.camera();
    cam.position = {0.0f, 0.0f, -10.0f};
    cam.orthographicSize = 5.0f;
    cam.pixelWidth = 720;
    cam.pixelHeight = 1280;
}

}  // namespace scene
