#pragma once
// The look of the burst effect: a flash and a ring of shards thrown outward that shrink
// and fade. Plays from the start every time its object is switched on; the shards are
// made once with the template, so a burst allocates nothing.
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/render_components.h"

namespace Ferrowind::Glimra {

class BurstEmitter : public engine::Behaviour {
  public:
    /// Set in the template.
    std::vector<engine::SpriteRenderer*> shards;
    engine::SpriteRenderer* flash = nullptr;
    /// Seconds a burst takes to fade; the effect stays on longer, so it is never cut short.
    float lifetime = 0.5f;
    /// How far a shard flies, world units.
    float reach = 0.7f;

    /// Seconds since the last switch-on.
    float elapsed() const { return elapsed_; }

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    void Pose();

    float elapsed_ = 0.0f;
    int burstIndex_ = 0;
};

}  // namespace Ferrowind::Glimra
