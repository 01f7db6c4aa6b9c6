#pragma once
// The play scene ("main"): one scene holds the whole game. BuildPlayScene creates every
// object in a fixed order (the order their Awake and Start run in):
//   camera, audio, services, screens, board (walls, background, templates), launcher,
//   match controller (last: its Start wires everything together).
// Each area's builder lives in its own file and fills its part of PlayScene.
#include <cstdint>

#include "engine/world.h"

class UIManager;
class Toast;
class Shop;
class Continue;

namespace Ferrowind::Glimra {
class GameManager;
class Player;
class InputManager;
class AudioManager;
class SoundManager;
}  // namespace Ferrowind::Glimra

namespace scene {

struct PlayScene {
    engine::World* world = nullptr;
    Ferrowind::Glimra::GameManager* gameManager = nullptr;
    Ferrowind::Glimra::Player* player = nullptr;
    Ferrowind::Glimra::InputManager* inputManager = nullptr;
    UIManager* uiManager = nullptr;
    engine::GameObject* gameManagerObject = nullptr;
};

struct SceneOptions {
    bool withAudioDevice = false;  // headless runs are silent
    // The clips are made a little each frame after the first instead of before it (a page,
    // whose sound cannot start before the first tap anyway, shows sooner).
    bool synthesiseOverFrames = false;
};

/// Builds the whole play scene into `world`. Objects wake at once; Start runs on the
/// first frame.
PlayScene BuildPlayScene(engine::World& world, const SceneOptions& options = {});

// Per-area builders, called by BuildPlayScene in this order.
void SetUpCamera(engine::World& world);
void BuildAudio(engine::World& world, PlayScene& s, const SceneOptions& options);
void BuildServices(engine::World& world, PlayScene& s);
void BuildScreens(engine::World& world, PlayScene& s);
/// Creates the controller's object and fills its board values: walls, background, brick,
/// pick-up and destroyer templates, palette, weights, the effect template and parent.
void BuildBoard(engine::World& world, PlayScene& s);
/// Creates the launcher (with its ball, dot and green-ball templates) and the touch input.
void BuildLauncher(engine::World& world, PlayScene& s);

}  // namespace scene
