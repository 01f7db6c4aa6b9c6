#include "launcher/ball.h"

#include <cmath>

#include "audio/audio_manager.h"
#include "board/add_ball.h"
#include "board/cell.h"
#include "engine/world.h"
#include "vocabulary/constants.h"

namespace Ferrowind::Glimra {

void Ball::SetColor(engine::Color c) {
    if (ballSprite) ballSprite->color = c;
    if (glowSprite) glowSprite->color = c.WithAlpha(glowSprite->color.a);
}

void Ball::SetCrowded(bool crowded) {
    if (glowSprite == nullptr || crowded == crowded_) return;
    crowded_ = crowded;
    glowSprite->SetEnabled(!crowded);
}

void Ball::Awake() {
    rb = gameObject().GetComponent<engine::Rigidbody>();
    collider_ = gameObject().GetComponent<engine::CircleCollider>();
    wallLayer_ = world().Layer(Walls::WALL_LAYER);
}

void Ball::OnEnable() {
    // A ball switched off within a second of a wall touch must count walls again.
    canCount = false;
    wallPauseSteps_ = 0;
    // Back in the game after a recall: it touches things again.
    if (collider_ != nullptr && !collider_->enabled()) collider_->SetEnabled(true);
    offsetDirection = {};
    timer = 0.0f;
    hasGrounded = false;
    if (rb) rb->SetVelocity(Direction * Speed);
}

void Ball::OnDisable() {
    timer = 0.0f;
}

void Ball::FixedUpdate() {
    const float dt = world().time().fixedDeltaTime;
    if (canCount && --wallPauseSteps_ <= 0) canCount = false;
    if (hasGrounded) {
        if (target == nullptr || rb == nullptr) return;
        const engine::Vec3 goal = target->transform().position();
        const engine::Vec2 here = rb->position();
        const engine::Vec3 next =
            engine::MoveTowards({here.x, here.y, 0.0f}, {goal.x, goal.y, 0.0f}, 2.0f * Speed * dt);
        rb->SetPosition(next.xy());
        if (engine::SamePoint(rb->position(), goal.xy())) gameObject().SetActive(false);
        return;
    }
    timer += dt;
    if (timer >= timeToConsiderBeingStuck || count >= 9) {
        // Takes effect at the next contact: faster, and bent toward the floor.
        count = 0;
        timer = 0.0f;
        offsetDirection = baseOffsetDirection;
        Speed += 5.0f;
    }
}

bool Ball::Recall() {
    if (hasGrounded) return false;
    hasGrounded = true;
    timer = 0.0f;
    count = 0;
    if (rb) rb->SetVelocity({});
    if (collider_ != nullptr) collider_->SetEnabled(false);
    return true;
}

void Ball::Reflect(const engine::Collision& collision) {
    if (collision.contactCount == 0 || rb == nullptr) return;
    const engine::Vec3 d{Direction.x, Direction.y, 0.0f};
    const engine::Vec3 n{collision.contacts[0].normal.x, collision.contacts[0].normal.y, 0.0f};
    const engine::Vec3 r = d - n * (2.0f * engine::Dot(d, n));
    Direction = (r + offsetDirection).xy();
    rb->SetVelocity(Direction * Speed);
}

void Ball::PlayOnce(const engine::AudioClipPtr& clip) {
    if (source && AudioManager::SoundOn()) source->PlayOneShot(clip);
}

void Ball::OnCollisionEnter(const engine::Collision& collision) {
    // A ball on its way home goes straight through: it has been counted, and a second floor
    // touch counted again would leave the volley never complete.
    if (hasGrounded) return;
    Reflect(collision);
    engine::GameObject* other = collision.gameObject;
    if (other == nullptr) return;
    if (other->CompareTag(Constants::FLOOR_TAG)) {
        if (rb) rb->SetVelocity({});
        timer = 0.0f;
        count = 0;
        HitFloor.Raise(this);
        hasGrounded = true;
    }
    if (other->CompareTag(Constants::HITABLE_TAG)) {
        Cell* cell = other->GetComponent<Cell>();
        if (cell == nullptr && other->parent()) cell = other->parent()->GetComponent<Cell>();
        if (cell) cell->BallHit();
        PlayOnce(hitBrick);
        count = 0;
    }
    if (other->CompareTag(Walls::WALL_TAG) && !canCount) {
        // Touches of the walls count once a second at most, on the fixed step.
        canCount = true;
        count += 1;
        wallPauseSteps_ =
            static_cast<int>(std::lround(kWallCountPauseSeconds / world().time().fixedDeltaTime));
    }
}

void Ball::OnCollisionStay(const engine::Collision& collision) {
    if (hasGrounded || collision.gameObject == nullptr) return;
    if (collision.gameObject->layer() == wallLayer_) return;
    timeStayCollide += world().time().fixedDeltaTime;
    if (timeStayCollide > 0.3f) {
        Reflect(collision);
        timeStayCollide = 0.0f;
    }
}

void Ball::OnCollisionExit(const engine::Collision&) {
    timeStayCollide = 0.0f;
}

void Ball::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    if (o.CompareTag(Constants::Ball_PICKABLE_TAG)) {
        PlayOnce(hitPickable);
        // Several balls can enter one pick-up in the same step; only its collector wins.
        const AddBall* pickUp = o.GetComponent<AddBall>();
        if (pickUp == nullptr || pickUp->CountsFor(gameObject()))
            CreateGreenBall.Raise(o.transform().position());
    } else if (o.CompareTag(Constants::PICKABLE_TAG)) {
        PlayOnce(hitPickable);
    } else if (o.CompareTag(Constants::DestroyerPower_TAG)) {
        PlayOnce(DestroyerPowerPickable);
    }
}

}  // namespace Ferrowind::Glimra
