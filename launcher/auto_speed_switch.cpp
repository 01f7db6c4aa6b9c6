/*
 * Ties the inherited switch button to the auto-speed setting in VolleyControls, which owns both
 * value and change event; nothing is stored here.
 */
#include "launcher/auto_speed_switch.h"

#include "launcher/volley_controls.h"

namespace Ferrowind::Glimra {

bool AutoSpeedSwitch::SettingOn() const {
    return VolleyControls::AutoSpeedOn();
}

void AutoSpeedSwitch::Toggle() {
    VolleyControls::SetAutoSpeedOn(!VolleyControls::AutoSpeedOn());
}

engine::Event<bool>& AutoSpeedSwitch::StatusEvent() const {
    return VolleyControls::AutoSpeedChanged;
}

}  // namespace Ferrowind::Glimra
