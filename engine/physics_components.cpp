/*
 * Passes changes on colliders and rigid bodies through the world to the physics, keeping a copy in
 * the component. That copy supplies the values when a shape or body is created later, and
 * `pendingVelocity_` also stands in for the velocity while the body is disabled.
 */
#include "engine/physics_components.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace engine {

// Changes a live shape in place, with no rebuild.
void Collider::SetTrigger(bool trigger) {
    isTrigger_ = trigger;
    if (!shape_.IsNull()) world().physics().SetTrigger(shape_, trigger);
}

void Collider::OnEnable() {
    world().AddCollider(*this);
}
void Collider::OnDisable() {
    world().RemoveCollider(*this);
}
void Collider::OnDestroy() {}
void Collider::Rebuild() {
    world().RebuildCollider(*this);
}

// AddBox gets half the size: 3 by 1 is passed as 1.5 by 0.5.
physics::ShapeId BoxCollider::CreateShape(physics::CollisionWorld& w, physics::BodyId body,
                                          const physics::ShapeDef& def) {
    return w.AddBox(body, offset(), size_ * 0.5f, 0.0f, def);
}

physics::ShapeId CircleCollider::CreateShape(physics::CollisionWorld& w, physics::BodyId body,
                                             const physics::ShapeDef& def) {
    return w.AddCircle(body, offset(), radius_, def);
}

// The offset is added to a copy, so `points()` keeps returning the original outline. Point (1, 0)
// with offset (0, 2) becomes (1, 2).
physics::ShapeId PolygonCollider::CreateShape(physics::CollisionWorld& w, physics::BodyId body,
                                              const physics::ShapeDef& def) {
    std::vector<Vec2> pts = points_;
    for (auto& p : pts) p += offset();
    return w.AddPolygon(body, pts, def);
}

Vec2 Rigidbody::velocity() const {
    physics::BodyId b = world().BodyOf(gameObject());
    if (b.IsNull() || !world().physics().IsEnabled(b)) return pendingVelocity_;
    return world().physics().GetLinearVelocity(b);
}

// Stored even when a body exists, as the bridge starts a new or returning body from it.
void Rigidbody::SetVelocity(Vec2 v) {
    pendingVelocity_ = v;
    physics::BodyId b = world().BodyOf(gameObject());
    if (!b.IsNull()) world().physics().SetLinearVelocity(b, v);
}

Vec2 Rigidbody::position() const {
    physics::BodyId b = world().BodyOf(gameObject());
    if (b.IsNull() || !world().physics().IsEnabled(b)) return transform().position().xy();
    return world().physics().GetPosition(b);
}

// Sets both sides at once, so `position()` is right before the next step. The transform keeps its
// z.
void Rigidbody::SetPosition(Vec2 p) {
    Vec3 cur = transform().position();
    transform().SetPosition({p.x, p.y, cur.z});
    physics::BodyId b = world().BodyOf(gameObject());
    if (!b.IsNull()) world().physics().SetTransform(b, p, transform().rotation() * kDegToRad);
}

void Rigidbody::OnEnable() {
    world().AttachRigidbody(*this);
}

void Rigidbody::SetGravityScale(float g) {
    gravityScale_ = g;
    physics::BodyId b = world().BodyOf(gameObject());
    if (!b.IsNull()) world().physics().SetGravityScale(b, g);
}

}  // namespace engine
