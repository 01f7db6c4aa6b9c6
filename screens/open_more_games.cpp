/*
 * Opens the address held by the current store links when the button is clicked.
 */
#include "screens/open_more_games.h"

#include "engine/platform/platform.h"
#include "screens/store_links.h"

namespace Ferrowind::Glimra {

void OpenMoreGames::OnClicked() {
    engine::platform::OpenURL(StoreLinks::Current().moreGamesUrl);
}

}  // namespace Ferrowind::Glimra
