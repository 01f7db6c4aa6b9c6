#pragma once
// The more-games button: opens the maker's page of other games.
#include "engine/behaviour.h"

namespace Ferrowind::Glimra {

class OpenMoreGames : public engine::Behaviour {
  public:
    void OnClicked();
};

}  // namespace Ferrowind::Glimra
