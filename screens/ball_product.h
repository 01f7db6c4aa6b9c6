#pragma once
// One entry of the ball shop: a colour that is locked (shows its price) or unlocked.
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ui/ui_system.h"

class BallProduct : public engine::Behaviour {
  public:
    // --- scene values ---
    engine::GameObject* lockedGamObject = nullptr;
    engine::GameObject* unlockedGamObject = nullptr;
    engine::UIImage* ball = nullptr;
    bool isLocked = true;
    /// The entry's selection widget (on for the chosen colour).
    engine::UIToggle* toggle = nullptr;
    /// Drawn while the toggle is on.
    engine::GameObject* selectedMark = nullptr;

    void Set(bool isLock, engine::Color colour);
    /// Shows the toggle's state (the selected mark).
    void ShowSelected(bool selected);
};
