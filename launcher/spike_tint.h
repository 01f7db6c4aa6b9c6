#pragma once
// The aim's arrowhead is drawn as two mirrored halves; the launcher tints one of them with the
// ball colour and this keeps the other half the same.
#include "engine/behaviour.h"
#include "engine/render_components.h"

namespace Ferrowind::Glimra {

class SpikeTint : public engine::Behaviour {
  public:
    engine::SpriteRenderer* source = nullptr;
    engine::SpriteRenderer* target = nullptr;

  protected:
    void OnEnable() override { Copy(); }
    void Update() override { Copy(); }

  private:
    void Copy() {
        if (source != nullptr && target != nullptr) target->color = source->color;
    }
};

}  // namespace Ferrowind::Glimra
