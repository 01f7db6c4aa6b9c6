// Operations of GameManager that are not written yet. Each one moves out of this file
// into its concern's file (see game_manager.h) when it is written.
#include "match/game_manager.h"

namespace Ferrowind::Glimra {


}  // namespace Ferrowind::Glimra
