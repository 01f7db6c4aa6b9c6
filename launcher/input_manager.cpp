#include "launcher/input_manager.h"

namespace Ferrowind::Glimra {

void InputManager::Update() {}

engine::Vec3 InputManager::PointerWorldPoint() const { return {}; }

}  // namespace Ferrowind::Glimra
