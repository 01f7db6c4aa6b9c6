#pragma once
// Loads the play scene ("main") in place of the current one.
#include "engine/behaviour.h"

class SceneLoader : public engine::Behaviour {
  public:
    static constexpr const char* kPlaySceneName = "main";
    void LoadeGame();
};
