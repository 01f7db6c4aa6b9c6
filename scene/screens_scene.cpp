// The play scene's screens. Laid out in the 720 x 1280 canvas.
#include "scene/play_scene.h"
#include "screens/ui_manager.h"

namespace scene {

void BuildScreens(engine::World& world, PlayScene& s) {
    engine::GameObject& o = world.CreateObject("UIManager");
    s.uiManager = &o.AddComponent<UIManager>();
}

}  // namespace scene
