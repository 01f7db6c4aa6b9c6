#include "scene/preview_rows.h"

namespace scene {

void FillPreviewRows(PlayScene&, int) {}  // not written yet

}  // namespace scene
