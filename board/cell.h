#pragma once
// A numbered brick. Every hit lowers the number, recolours the brick by number bands and
// punches the sprite; at zero the brick reports its destruction once and removes itself.
#include <cstdint>
#include <vector>

#include "board/i_hitable_by_ball.h"
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/render_components.h"
#include "engine/routine.h"

namespace Ferrowind::Glimra {

class Cell final : public engine::Behaviour, public IHitableByBall {
  public:
    // Set in the template.
    engine::SpriteRenderer* spriteRenderer = nullptr;
    engine::TextLabel* number = nullptr;
    /// Local scale of the sprite's object, taken when the brick is created.
    engine::Vec3 startScale{1.0f, 1.0f, 1.0f};
    /// Raised once, with this brick, when its number has reached zero.
    engine::Event<IHitableByBall*> OnDestroyedByBall;
    /// Which of the controller's brick templates made this brick (kept with a saved match).
    std::int32_t templateIndex = 0;
    /// Hits left. The row generator writes it directly.
    std::int32_t _count = 0;
    std::int32_t colorStep = 10;
    /// Lowest numbers first.
    std::vector<engine::Color> colors;

    /// Writes `count` into the label only; `_count` stays as it is.
    void SetCount(int count);
    /// The number (property): reading gives `_count`, writing also updates the label.
    int Count() const { return _count; }
    void Count(int value);
    /// The sprite colour (property).
    engine::Color Color() const;
    void Color(engine::Color c);
    /// Stores the palette and step and colours the brick by its current number.
    void SetColors(const std::vector<engine::Color>& palette, int step);

    void BallHit() override;
    /// Squeezes the sprite and lets it spring back; a punch under way starts over.
    void Punch();
    engine::Routine DOPunchScaleRoutine(float amplitude, float time);
    bool punching() const { return punching_; }

    engine::ListenerId AddOnDestroyedByBall(OnDestroyedEventHandler handler) override;
    void RemoveOnDestroyedByBall(engine::ListenerId id) override;

    /// True once the destruction has been reported (further hits are ignored).
    bool destructionReported() const { return destructionReported_; }

  protected:
    void Awake() override;
    void OnDisable() override;

  private:
    static constexpr float kPunchAmplitude = 0.1f;
    static constexpr float kPunchSeconds = 0.1f;
    engine::Color GetColorFromCount(int count) const;
    engine::Transform* SpriteTransform() const;

    bool destructionReported_ = false;
    /// The label's height as the template made it, for two digits or fewer.
    float numberHeight_ = 0.0f;
    bool punching_ = false;
    float punchElapsed_ = 0.0f;
};

}  // namespace Ferrowind::Glimra
