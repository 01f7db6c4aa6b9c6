// The ball shop's content. Stand-in: the layout follows.
#include "scene/shop_scene.h"

namespace scene {

ShopParts BuildShop(engine::World&, PlayScene&, engine::GameObject&, engine::Rect) { return {}; }

}  // namespace scene
