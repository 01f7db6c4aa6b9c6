/*
 * Asks the platform to load the scene named by kPlaySceneName.
 */
#include "screens/scene_loader.h"

#include "engine/platform/platform.h"

void SceneLoader::LoadeGame() {
    engine::platform::LoadScene(kPlaySceneName);
}
