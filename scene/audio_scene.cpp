// The play scene's audio objects. Not built yet.
#include "scene/play_scene.h"

namespace scene {

void BuildAudio(engine::World&, PlayScene&, const SceneOptions&) {}

}  // namespace scene
