// The play scene's launcher objects. Not built yet.
#include "scene/play_scene.h"

namespace scene {

void BuildLauncher(engine::World&, PlayScene&) {}

}  // namespace scene
