// The play scene's board objects. Not built yet.
#include "scene/play_scene.h"

namespace scene {

void BuildBoard(engine::World&, PlayScene&) {}

}  // namespace scene
