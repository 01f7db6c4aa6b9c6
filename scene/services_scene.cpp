// The play scene's services objects. Stand-in: the objects follow.
#include "scene/services_scene.h"

#include "scene/play_scene.h"

namespace scene {

void BuildServices(engine::World&, PlayScene&) {}

RewardedButtonParts BuildRewardedAdButton(engine::World&, engine::GameObject&, engine::Rect,
                                          RewardedAdButton::RewardType, UIManager*, std::string_view) {
    return {};
}

ShareButtonParts BuildShareButton(engine::World&, engine::GameObject&, engine::Rect, std::string_view) {
    return {};
}

MoreGamesParts BuildMoreGamesButton(engine::World&, engine::GameObject&, engine::Rect, std::string_view) {
    return {};
}

}  // namespace scene
