// The play scene's services objects. Not built yet.
#include "scene/play_scene.h"

namespace scene {

void BuildServices(engine::World&, PlayScene&) {}

}  // namespace scene
