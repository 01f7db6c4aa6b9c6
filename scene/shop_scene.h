#pragma once
// The ball shop's content, built into the shop screen the screens builder made: the coin
// count, the grid of colours (scene/ball_colors.h) and the "watch a video for stars" button.
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "scene/play_scene.h"

class Shop;
class RewardedAdButton;

namespace scene {

struct ShopParts {
    Shop* shop = nullptr;
    RewardedAdButton* videoForStars = nullptr;
    engine::UIButton* videoButton = nullptr;
    /// Each entry's control, by colour index.
    std::vector<engine::UIButton*> entryButtons;
};

/// Fills `area` (relative to `shopScreen`'s element) with the shop. `s.uiManager` may still
/// be null: the video button reads it when a video finishes, so set it before play.
ShopParts BuildShop(engine::World& world, PlayScene& s, engine::GameObject& shopScreen,
                    engine::Rect area);

}  // namespace scene
