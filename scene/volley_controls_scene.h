#pragma once
// The volley's controls in the HUD's bottom strip (fast-forward, recall) and the settings
// page's switch for the automatic speed-up.
#include "engine/math.h"
#include "engine/object.h"
#include "engine/world.h"

class UIManager;

namespace scene {

/// Builds the fast-forward and recall controls under the HUD's bottom strip; the manager's
/// buttons and speed label get them. Hidden until a volley flies.
void BuildVolleyControls(engine::World& world, engine::GameObject& strip, UIManager& m);

/// Builds the automatic speed-up switch under `parent` at `r`; the manager's buttons get it.
void BuildAutoSpeedSwitch(engine::World& world, engine::GameObject& parent, engine::Rect r,
                          UIManager& m);

}  // namespace scene
