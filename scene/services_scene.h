#pragma once
// Controls of the services that the screens place: the rewarded-video button (stars in the
// shop, a continue on the continue offer), the share button and the more-games button.
#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/world.h"
#include "services/rewarded_ad_button.h"

class ShareScreenShot;
class UIManager;
namespace Ferrowind::Glimra {
class OpenMoreGames;
}

namespace scene {

struct RewardedButtonParts {
    RewardedAdButton* rewarded = nullptr;
    engine::UIButton* button = nullptr;
};

/// A rounded button with a play-triangle icon and `label`.
RewardedButtonParts BuildRewardedAdButton(engine::World& world, engine::GameObject& parent,
                                          engine::Rect r, RewardedAdButton::RewardType type,
                                          UIManager* uiManager, std::string_view label);

struct ShareButtonParts {
    ShareScreenShot* share = nullptr;
    engine::UIButton* button = nullptr;
};
ShareButtonParts BuildShareButton(engine::World& world, engine::GameObject& parent, engine::Rect r,
                                  std::string_view label = "Share");

struct MoreGamesParts {
    Ferrowind::Glimra::OpenMoreGames* moreGames = nullptr;
    engine::UIButton* button = nullptr;
};
MoreGamesParts BuildMoreGamesButton(engine::World& world, engine::GameObject& parent,
                                    engine::Rect r, std::string_view label = "More Games");

}  // namespace scene
