#pragma once
// One ball of the launcher's stock. In flight it moves in a straight line at constant speed
// and computes its own bounce at every contact (whatever the physics response was); on the
// floor it stops, reports it, and slides to the launcher, where it switches itself off.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_players.h"
#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/physics_components.h"
#include "engine/render_components.h"
#include "engine/routine.h"

namespace Ferrowind::Glimra {

class alignas(64) Ball : public engine::Behaviour {
  public:
    // What every step of a ball in flight reads comes first, on its first cache line with
    // the behaviour's own flags; what a contact reads comes next: hundreds of balls are
    // gone through at each step.
    bool hasGrounded = false;
    bool canCount = false;
    int count = 0;

  private:
    int wallPauseSteps_ = 0;  // fixed steps until a wall touch counts again

  public:
    float timer = 0.0f;
    float timeToConsiderBeingStuck = 18.0f;
    float Speed = 0.0f;
    engine::Vec2 Direction;
    engine::Vec3 offsetDirection;
    engine::Rigidbody* rb = nullptr;
    float timeStayCollide = 0.0f;

  private:
    int wallLayer_ = -1;

  public:
    engine::GameObject* target = nullptr;
    engine::Vec3 baseOffsetDirection{0.0f, -0.2f, 0.0f};

    // --- template values ---
    engine::EffectsPlayer* source = nullptr;
    engine::AudioClipPtr hitBrick;
    engine::AudioClipPtr hitPickable;
    engine::AudioClipPtr DestroyerPowerPickable;
    engine::SpriteRenderer* ballSprite = nullptr;
    /// The soft glow around the ball; it follows the ball's colour.
    engine::SpriteRenderer* glowSprite = nullptr;

    engine::Event<Ball*> HitFloor;
    engine::Event<engine::Vec3> CreateGreenBall;

    /// Gives the ball (and its glow) a colour.
    void SetColor(engine::Color c);
    /// Stops a ball in flight and sends it home through everything, touching nothing.
    /// False for a ball already on its way home (it has been counted).
    bool Recall();
    /// Among hundreds of balls in flight the glows go out: the crowd of bright balls shines
    /// by itself, and a software renderer would spend most of its frame filling glows.
    void SetCrowded(bool crowded);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    void PlayOnce(const engine::AudioClipPtr& clip);
    void Reflect(const engine::Collision& collision);

    static constexpr float kWallCountPauseSeconds = 1.0f;
    bool crowded_ = false;
    engine::Collider* collider_ = nullptr;
};

}  // namespace Ferrowind::Glimra
