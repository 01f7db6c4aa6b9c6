#pragma once
// Developer aid: fills the board with `turns` turns' worth of rows without playing, for
// screenshots of a believable board.
#include "scene/play_scene.h"

namespace scene {

void FillPreviewRows(PlayScene& scene, int turns);

}  // namespace scene
