#pragma once
// The ball colour the player has chosen, as an index into the launcher's colour table: the
// controller loads it from the saves at start, the shop changes it, the launcher draws with it.
// It lives down here so the shop and the launcher need not reach up to the controller for it.
#include <cstdint>

namespace Ferrowind::Glimra {

inline std::int32_t chosenBallColor = 0;

}  // namespace Ferrowind::Glimra
