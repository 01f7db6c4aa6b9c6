// The play scene's screens objects. Not built yet.
#include "scene/play_scene.h"

namespace scene {

void BuildScreens(engine::World&, PlayScene&) {}

}  // namespace scene
