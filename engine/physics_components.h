#pragma once
// Colliders and rigid bodies: the scene-side face of the collision world. An object with
// colliders gets one body: dynamic or kinematic when it has a Rigidbody, static otherwise.
// Sizes are in the object's local units; its world scale applies.
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/collision_world.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
  public:
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 o) {
        offset_ = o;
        Rebuild();
    }
    float restitution() const { return restitution_; }
    void SetRestitution(float r) {
        restitution_ = r;
        Rebuild();
    }
    physics::ShapeId shapeId() const { return shape_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    virtual physics::ShapeId CreateShape(physics::CollisionWorld& w, physics::BodyId body,
                                         const physics::ShapeDef& def) = 0;
    /// Recreates the shape after a size change (no-op while not in the world).
    void Rebuild();

  private:
    friend class PhysicsBridge;
    friend class World;
    bool isTrigger_ = false;
    Vec2 offset_;
    float restitution_ = 1.0f;
    physics::ShapeId shape_;
};

class BoxCollider : public Collider {
  public:
    explicit BoxCollider(Vec2 size = {1, 1}) : size_(size) {}
    Vec2 size() const { return size_; }
    void SetSize(Vec2 s) {
        size_ = s;
        Rebuild();
    }

  protected:
    physics::ShapeId CreateShape(physics::CollisionWorld& w, physics::BodyId body,
                                 const physics::ShapeDef& def) override;

  private:
    Vec2 size_;
};

class CircleCollider : public Collider {
  public:
    explicit CircleCollider(float radius = 0.5f) : radius_(radius) {}
    float radius() const { return radius_; }
    void SetRadius(float r) {
        radius_ = r;
        Rebuild();
    }

  protected:
    physics::ShapeId CreateShape(physics::CollisionWorld& w, physics::BodyId body,
                                 const physics::ShapeDef& def) override;

  private:
    float radius_;
};

/// Convex, counter-clockwise points in local units.
class PolygonCollider : public Collider {
  public:
    explicit PolygonCollider(std::vector<Vec2> points) : points_(std::move(points)) {}
    const std::vector<Vec2>& points() const { return points_; }

  protected:
    physics::ShapeId CreateShape(physics::CollisionWorld& w, physics::BodyId body,
                                 const physics::ShapeDef& def) override;

  private:
    std::vector<Vec2> points_;
};

enum class BodyKind { Dynamic, Kinematic };

class Rigidbody : public Component {
  public:
    explicit Rigidbody(BodyKind kind = BodyKind::Dynamic, float gravityScale = 0.0f)
        : kind_(kind), gravityScale_(gravityScale) {}
    BodyKind kind() const { return kind_; }
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    /// The body's position (the transform follows after each physics step).
    Vec2 position() const;
    void SetPosition(Vec2 p);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float g);

  private:
    friend class PhysicsBridge;
    friend class World;
    void OnEnable() override;

    BodyKind kind_;
    float gravityScale_;
    Vec2 pendingVelocity_;
};

}  // namespace engine
