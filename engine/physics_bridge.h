#pragma once
// Between the scene's colliders and rigid bodies and the collision world: one body per
// object (static, kinematic or dynamic as its rigid body says), its shapes from the
// object's colliders. Each fixed step pushes moved transforms to the bodies, steps, pulls
// the dynamic bodies back into their transforms and delivers the contacts and triggers to
// the behaviours of both objects, in the order they happened.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/physics/collision_world.h"

namespace engine {

class Behaviour;
class Collider;
class GameObject;
class Rigidbody;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0.0f;
};

class PhysicsBridge {
  public:
    explicit PhysicsBridge(physics::CollisionWorld& physics) : physics_(physics) {}
    PhysicsBridge(const PhysicsBridge&) = delete;
    PhysicsBridge& operator=(const PhysicsBridge&) = delete;

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void RebuildCollider(Collider& c);
    /// A rigid body enabled after the object's colliders: the body takes its kind.
    void AttachRigidbody(Rigidbody& rb);
    void SetLayerOfShapes(GameObject& o);
    physics::BodyId BodyOf(const GameObject& o) const;
    /// The object is being destroyed: its body stops colliding at once (in the fixed steps
    /// left in this frame), and leaves the collision world at ForgetBody.
    void DisableBody(const GameObject& o);
    /// The object is going: its body leaves the collision world now.
    void ForgetBody(const GameObject& o);
    /// After a flush of destroyed objects: their slots leave the list of bodies.
    void CompactBodies();

    /// One fixed step of `dt` seconds, events delivered.
    void Step(float dt);

    std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, std::uint32_t layerMask);
    std::optional<RaycastHit> CircleCast(Vec2 origin, float radius, Vec2 direction,
                                         std::uint32_t layerMask);

  private:
    /// A physics hit as the game sees it: the collider instead of the shape id.
    RaycastHit HitOf(physics::ShapeId shape, Vec2 point, Vec2 normal, float distance) const;
    // What the push and the pull read of every body at every step comes first, on one cache
    // line of its own: the rest is read only when something changed, or at a contact.
    struct alignas(64) BodyRecord {
        GameObject* object = nullptr;
        std::uint64_t syncedChain = 0;  // versions of the transform and its parents, last sync
        physics::BodyId body;
        Vec3 syncedPosition;
        float syncedRotation = 0.0f;
        int colliders = 0;
        bool pulled = false;  // a dynamic body: its transform follows the physics
        Rigidbody* rigidbody = nullptr;
        Vec3 syncedScale;
        // The object's behaviours, found once (components are only ever added), so contact
        // delivery does not cast every component of both objects for every event.
        static constexpr int kCachedBehaviours = 6;
        std::array<Behaviour*, kCachedBehaviours> behaviours = {};
        std::uint8_t behaviourCount = 0;
        bool behavioursOverflow = false;
        std::uint32_t componentsSeen = 0;
    };

    BodyRecord* RecordOf(const GameObject& o);
    BodyRecord& EnsureBody(GameObject& o);
    void MarkPulled(BodyRecord& r, std::uint32_t slot);
    void PushTransformsToBodies();
    void PullBodiesToTransforms();
    void DeliverPhysicsEvents();

    physics::CollisionWorld& physics_;
    std::vector<BodyRecord> bodies_;          // by object slot index
    std::vector<std::uint32_t> bodySlots_;    // slots that have a body
    std::vector<std::uint32_t> pulledSlots_;  // those of dynamic bodies: the pull skips the rest
};

}  // namespace engine
