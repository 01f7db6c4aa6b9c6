/*
 * Keeps a table of body records, indexed by object slot, and moves state between each game object
 * and its body in the collision world. Adding a collider creates the body on demand. Removing the
 * last collider only disables the body, and ForgetBody destroys it. Every record remembers the
 * transform values last exchanged, so the push can tell a move made by the game from one the
 * physics made itself. Two slot lists spare the step a walk over the whole table; they may hold
 * stale slots until CompactBodies, so the loops check the record before using it.
 */
#include "engine/physics_bridge.h"

#include <algorithm>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/physics_components.h"

namespace engine {

// Null only when the slot lies past the table. A record inside it may still have no body, so
// callers test `body.IsNull()` as well.
PhysicsBridge::BodyRecord* PhysicsBridge::RecordOf(const GameObject& o) {
    if (o.id_.index >= bodies_.size()) return nullptr;
    return &bodies_[o.id_.index];
}

physics::BodyId PhysicsBridge::BodyOf(const GameObject& o) const {
    if (o.id_.index >= bodies_.size()) return {};
    return bodies_[o.id_.index].body;
}

// Returns the object's record, creating the body if it has none. The synced values are filled from
// the same readings the body is built with, so the first push finds nothing to correct. The
// collider count stays 0 here; AddCollider raises it.
PhysicsBridge::BodyRecord& PhysicsBridge::EnsureBody(GameObject& o) {
    // Growing the table moves the records, so a BodyRecord reference taken earlier must not be
    // used after this call. With 3 records and index 7, the table grows to 8.
    if (o.id_.index >= bodies_.size()) bodies_.resize(o.id_.index + 1);
    BodyRecord& r = bodies_[o.id_.index];
    if (!r.body.IsNull()) return r;
    Rigidbody* rb = o.GetComponent<Rigidbody>();
    physics::BodyDef def;
    def.type = rb == nullptr                       ? physics::BodyType::Static
               : rb->kind() == BodyKind::Kinematic ? physics::BodyType::Kinematic
                                                   : physics::BodyType::Dynamic;
    Transform& t = o.transform();
    r.syncedPosition = t.position();
    r.syncedRotation = t.rotation();
    r.syncedScale = t.lossyScale();
    def.position = r.syncedPosition.xy();
    def.angle = r.syncedRotation * kDegToRad;
    def.scale = r.syncedScale.xy();
    def.gravityScale = rb ? rb->gravityScale() : 0.0f;
    def.velocity = rb ? rb->pendingVelocity_ : Vec2{};
    def.userData = &o;
    r.body = physics_.CreateBody(def);
    r.object = &o;
    r.rigidbody = rb;
    r.colliders = 0;
    bodySlots_.push_back(o.id_.index);
    MarkPulled(r, o.id_.index);
    return r;
}

// A collider whose shape survived RemoveCollider skips the creation and goes back into the world
// with the shape it had.
void PhysicsBridge::AddCollider(Collider& c) {
    GameObject& o = c.gameObject();
    BodyRecord& r = EnsureBody(o);
    if (c.shape_.IsNull()) {
        physics::ShapeDef def;
        def.isTrigger = c.isTrigger_;
        def.layer = o.layer();
        def.restitution = c.restitution_;
        def.userData = &c;
        c.shape_ = c.CreateShape(physics_, r.body, def);
    }
    // True only when the count goes from 0 to 1. Pushes skip a body without colliders, so whatever
    // changed meanwhile is caught up here before the body is enabled.
    if (r.colliders++ == 0) {
        // Back in the world where the transform now says it is.
        Transform& t = o.transform();
        physics_.SetTransform(r.body, t.position().xy(), t.rotation() * kDegToRad);
        physics_.SetScale(r.body, t.lossyScale().xy());
        r.syncedPosition = t.position();
        r.syncedRotation = t.rotation();
        r.syncedScale = t.lossyScale();
        if (r.rigidbody) physics_.SetLinearVelocity(r.body, r.rigidbody->pendingVelocity_);
        physics_.SetEnabled(r.body, true);
    }
}

void PhysicsBridge::RemoveCollider(Collider& c) {
    BodyRecord* r = RecordOf(c.gameObject());
    if (r == nullptr || r->body.IsNull()) return;
    // With two colliders, the first removal takes the count from 2 to 1 and destroys that
    // collider's shape. The second takes it to 0, and there the body is disabled with the shape
    // still attached, so coming back needs no new shape.
    if (--r->colliders <= 0) {
        r->colliders = 0;
        // Keep what the collisions made of the velocity for when it comes back.
        if (r->rigidbody) r->rigidbody->pendingVelocity_ = physics_.GetLinearVelocity(r->body);
        physics_.SetEnabled(r->body, false);
    } else if (!c.shape_.IsNull()) {
        // The body stays in the world with its other colliders: this one alone leaves.
        physics_.DestroyShape(c.shape_);
        c.shape_ = {};
    }
}

// Adds the slot only on the change from not pulled to pulled, so a repeated call cannot list it
// twice. A body that stops being dynamic just loses the flag: the pull passes over it and
// CompactBodies drops the slot.
void PhysicsBridge::MarkPulled(BodyRecord& r, std::uint32_t slot) {
    const bool dynamic = r.rigidbody != nullptr && r.rigidbody->kind() == BodyKind::Dynamic;
    if (dynamic && !r.pulled) pulledSlots_.push_back(slot);
    r.pulled = dynamic;
}

void PhysicsBridge::AttachRigidbody(Rigidbody& rb) {
    BodyRecord* r = RecordOf(rb.gameObject());
    // Without a body there is nothing to convert, since EnsureBody looks up the Rigidbody when it
    // creates one. If the record already holds this Rigidbody, returning early keeps the body's
    // current velocity from being overwritten by the pending one.
    if (r == nullptr || r->body.IsNull() || r->rigidbody == &rb) return;
    r->rigidbody = &rb;
    MarkPulled(*r, rb.gameObject().id_.index);
    physics_.SetType(r->body, rb.kind() == BodyKind::Kinematic ? physics::BodyType::Kinematic
                                                               : physics::BodyType::Dynamic);
    physics_.SetGravityScale(r->body, rb.gravityScale());
    physics_.SetLinearVelocity(r->body, rb.pendingVelocity_);
}

// Replaces the shape on the same body and leaves the collider count alone. A collider without a
// shape needs nothing: AddCollider reads its current values when it creates one. A shape kept on a
// disabled body is rebuilt too, so the change is there when the body returns.
void PhysicsBridge::RebuildCollider(Collider& c) {
    BodyRecord* r = RecordOf(c.gameObject());
    if (r == nullptr || r->body.IsNull() || c.shape_.IsNull()) return;
    physics_.DestroyShape(c.shape_);
    physics::ShapeDef def;
    def.isTrigger = c.isTrigger_;
    def.layer = c.gameObject().layer();
    def.restitution = c.restitution_;
    def.userData = &c;
    c.shape_ = c.CreateShape(physics_, r->body, def);
}

// Colliders without a shape are passed over, as they take the object's layer when their shape is
// created.
void PhysicsBridge::SetLayerOfShapes(GameObject& o) {
    for (auto& comp : o.components_) {
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && !c->shape_.IsNull()) {
            physics_.SetLayer(c->shape_, o.layer());
        }
    }
}

namespace {
// Changes whenever the object's transform or one above it changes or is re-parented, so an
// unchanged chain skips the world-space sums.
std::uint64_t ChainStamp(const GameObject& o) {
    std::uint64_t stamp = 0;
    // Multiplying before each addition makes the position in the chain count, and the address
    // tells one parent from another of equal version. For an object at version 3 under a parent at
    // version 5, the stamp is (3 + object address) * 1000003 + 5 + parent address, wrapping at 64
    // bits.
    for (const GameObject* g = &o; g != nullptr; g = g->parent())
        stamp = stamp * 1000003u + g->transform().version() + reinterpret_cast<std::uintptr_t>(g);
    return stamp;
}
}  // namespace

void PhysicsBridge::PushTransformsToBodies() {
    for (std::uint32_t index : bodySlots_) {
        BodyRecord& r = bodies_[index];
        if (r.colliders == 0) continue;
        GameObject& o = *r.object;
        Transform& t = o.transform();
        // A moved parent carries its children along, dynamic ones included.
        const std::uint64_t stamp = ChainStamp(o);
        if (stamp == r.syncedChain) continue;
        r.syncedChain = stamp;
        Vec3 p = t.position();
        float rot = t.rotation();
        Vec3 s = t.lossyScale();
        // A changed stamp only says that something in the chain was touched. The world values are
        // compared as well, so a body is not set again when they came out the same.
        if (!(p == r.syncedPosition) || rot != r.syncedRotation) {
            physics_.SetTransform(r.body, p.xy(), rot * kDegToRad);
            r.syncedPosition = p;
            r.syncedRotation = rot;
        }
        if (!(s == r.syncedScale)) {
            physics_.SetScale(r.body, s.xy());
            r.syncedScale = s;
        }
    }
}

// Copies only x and y back: z and rotation stay as the transform has them. The stamp is taken
// after the write, otherwise the next push would treat the pulled position as a move by the game.
void PhysicsBridge::PullBodiesToTransforms() {
    for (std::uint32_t index : pulledSlots_) {
        BodyRecord& r = bodies_[index];
        if (r.colliders == 0 || !r.pulled) continue;
        Transform& t = r.object->transform();
        Vec2 p = physics_.GetPosition(r.body);
        if (r.object->parent() == nullptr) {  // a ball: its world position is its own
            const Vec3 cur = t.localPosition();
            if (cur.x != p.x || cur.y != p.y) t.SetLocalPosition({p.x, p.y, cur.z});
            r.syncedPosition = {p.x, p.y, cur.z};
            r.syncedChain = ChainStamp(*r.object);
            continue;
        }
        Vec3 cur = t.position();
        if (cur.x != p.x || cur.y != p.y) t.SetPosition({p.x, p.y, cur.z});
        // Under a parent the world position comes back through its inverse, a hair off p;
        // remember what the transform reads so that alone is not taken for a move.
        r.syncedPosition = t.position();
        r.syncedChain = ChainStamp(*r.object);
    }
}

// Turns each event into calls on the behaviours of both objects, a's first and then b's. Colliders
// are looked up event by event, so one destroyed by an earlier handler already reads as null.
void PhysicsBridge::DeliverPhysicsEvents() {
    auto events = physics_.Events();
    auto colliderOf = [this](physics::ShapeId s) -> Collider* {
        return static_cast<Collider*>(physics_.GetShapeUserData(s));  // null once destroyed
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        const physics::PhysicsEvent ev = events[i];
        Collider* ca = colliderOf(ev.a);
        Collider* cb = colliderOf(ev.b);
        // A collider destroyed or switched off mid-contact is gone by now; the survivor still
        // hears the contact end, with a null collider (a trigger's exit needs both, so no).
        const bool contactEnd = ev.kind == physics::EventKind::ContactEnd;
        if ((ca == nullptr || cb == nullptr) && !(contactEnd && (ca || cb))) continue;
        // Calls `fn` on each behaviour of the collider's object, or on none if the object is
        // inactive. The cached list is refilled when the component count differs from the one last
        // seen, which starts at 0, so the first event fills it.
        auto each = [this](Collider* c, auto&& fn) {
            if (c == nullptr) return;
            GameObject& o = c->gameObject();
            if (!o.activeInHierarchy()) return;
            BodyRecord* r = RecordOf(o);
            if (r != nullptr && r->componentsSeen != o.components_.size()) {
                r->componentsSeen = static_cast<std::uint32_t>(o.components_.size());
                r->behaviourCount = 0;
                r->behavioursOverflow = false;
                for (const auto& comp : o.components_) {
                    auto* b = AsBehaviour(*comp);
                    if (b == nullptr) continue;
                    // The list holds six. A seventh behaviour sets the overflow flag, and delivery
                    // then walks all the components instead.
                    if (r->behaviourCount == BodyRecord::kCachedBehaviours) {
                        r->behavioursOverflow = true;
                        break;
                    }
                    r->behaviours[r->behaviourCount++] = b;
                }
            }
            if (r != nullptr && !r->behavioursOverflow) {
                // A handler may add components; the count check above picks them up next time.
                // A copy, as a handler may grow the records; the whole array, as a counted
                // copy compiles to a block move that costs more than the handlers it feeds.
                const int n = r->behaviourCount;
                const auto list = r->behaviours;
                for (int k = 0; k < n; ++k) fn(*list[k]);
                return;
            }
            // By index, with the size read again each round, because a handler may add components
            // and so move the vector's storage.
            for (std::size_t k = 0; k < o.components_.size(); ++k) {
                if (auto* b = AsBehaviour(*o.components_[k])) fn(*b);
            }
        };
        if (ev.kind == physics::EventKind::TriggerBegin ||
            ev.kind == physics::EventKind::TriggerEnd) {
            const bool begin = ev.kind == physics::EventKind::TriggerBegin;
            each(ca, [&](Behaviour& b) { begin ? b.OnTriggerEnter(*cb) : b.OnTriggerExit(*cb); });
            each(cb, [&](Behaviour& b) { begin ? b.OnTriggerEnter(*ca) : b.OnTriggerExit(*ca); });
            continue;
        }
        // Seen from the receiver: `collider` and `gameObject` are the other side, `otherCollider`
        // is its own. The two sides get opposite normals, and at most two points are copied.
        Collision forA;
        forA.collider = cb;
        forA.gameObject = cb ? &cb->gameObject() : nullptr;
        forA.otherCollider = ca;
        forA.contactCount = ev.pointCount;
        Collision forB = forA;
        forB.collider = ca;
        forB.gameObject = ca ? &ca->gameObject() : nullptr;
        forB.otherCollider = cb;
        for (int k = 0; k < ev.pointCount && k < 2; ++k) {
            forA.contacts[k] = {ev.points[k], -ev.normal};
            forB.contacts[k] = {ev.points[k], ev.normal};
        }
        auto call = [&](Behaviour& b, const Collision& c) {
            switch (ev.kind) {
                case physics::EventKind::ContactBegin:
                    b.OnCollisionEnter(c);
                    break;
                case physics::EventKind::ContactStay:
                    b.OnCollisionStay(c);
                    break;
                case physics::EventKind::ContactEnd:
                    b.OnCollisionExit(c);
                    break;
                default:
                    break;
            }
        };
        each(ca, [&](Behaviour& b) { call(b, forA); });
        each(cb, [&](Behaviour& b) { call(b, forB); });
    }
}

// The record and its collider count stay as they are. A body without colliders was already
// disabled by RemoveCollider.
void PhysicsBridge::DisableBody(const GameObject& o) {
    if (BodyRecord* r = RecordOf(o); r && !r->body.IsNull() && r->colliders > 0)
        physics_.SetEnabled(r->body, false);
}

// Resetting the record also zeroes the collider count and the pulled flag, which makes the push
// and the pull skip the slot while it is still listed.
void PhysicsBridge::ForgetBody(const GameObject& o) {
    if (BodyRecord* r = RecordOf(o); r && !r->body.IsNull()) {
        physics_.DestroyBody(r->body);
        *r = BodyRecord{};  // its slot leaves the slot lists at CompactBodies
    }
}

void PhysicsBridge::CompactBodies() {
    bodySlots_.erase(std::remove_if(bodySlots_.begin(), bodySlots_.end(),
                                    [this](std::uint32_t i) { return bodies_[i].body.IsNull(); }),
                     bodySlots_.end());
    pulledSlots_.erase(std::remove_if(pulledSlots_.begin(), pulledSlots_.end(),
                                      [this](std::uint32_t i) { return !bodies_[i].pulled; }),
                       pulledSlots_.end());
}

// The order matters: pushing first lets the step see what the game moved, and pulling before
// delivery lets handlers read transforms that match the finished step.
void PhysicsBridge::Step(float dt) {
    PushTransformsToBodies();
    physics_.Step(dt);
    PullBodiesToTransforms();
    DeliverPhysicsEvents();
}

// The cast is sound because the shape's user data was stored from a `Collider*`, in AddCollider or
// RebuildCollider.
RaycastHit PhysicsBridge::HitOf(physics::ShapeId shape, Vec2 point, Vec2 normal,
                                float distance) const {
    return RaycastHit{static_cast<Collider*>(physics_.GetShapeUserData(shape)), point, normal,
                      distance};
}

std::optional<RaycastHit> PhysicsBridge::Raycast(Vec2 origin, Vec2 direction,
                                                 std::uint32_t layerMask) {
    const auto hit = physics_.RayCast(origin, direction, layerMask);
    if (!hit) return std::nullopt;
    return HitOf(hit->shape, hit->point, hit->normal, hit->distance);
}

// The hit's `point` is filled from the cast's `center`, where Raycast fills it from the hit point.
std::optional<RaycastHit> PhysicsBridge::CircleCast(Vec2 origin, float radius, Vec2 direction,
                                                    std::uint32_t layerMask) {
    const auto hit = physics_.CircleCast(origin, radius, direction, layerMask);
    if (!hit) return std::nullopt;
    return HitOf(hit->shape, hit->center, hit->normal, hit->distance);
}

}  // namespace engine
