#pragma once
// Our own continuous 2D collision world, shaped for this game: hundreds of moving circles
// among a grid of static or slid (kinematic) boxes and triangles. It knows nothing of the game.
//
// Contract (the scene glue in engine/ relies on every point):
// - Bodies are static, kinematic (moved only by SetTransform, e.g. the board's slide) or
//   dynamic (velocity plus optional gravity; no drag, friction or rotation).
// - Shapes: circle, box, convex polygon (up to 8 vertices, counter-clockwise) in body-local
//   units; the body's scale multiplies them (a circle takes max(|sx|, |sy|)).
// - A dynamic body moves only as one circle on its origin (a ball); a dynamic body with any
//   other shapes stays where it is and is met only by other dynamic bodies.
// - Moving balls never tunnel: they are swept against everything they may touch, impacts
//   within one step are handled in time order. Solid response is a reflection of the
//   velocity's normal part scaled by restitution (1 = perfect reflection, 0 = comes to rest);
//   a pair uses the smaller restitution of its two shapes.
// - Solid contacts need a dynamic body on one side; static and kinematic shapes never touch
//   each other. Two dynamic bodies only report touching (no sweep, no response): the game
//   never lets its moving bodies meet.
// - Events of the last Step() are buffered in the order they happened and read after it.
//   Pairs are reported once per step: begin, then stay on every later step while touching,
//   then end. A trigger pair (either shape a trigger) reports TriggerBegin / TriggerEnd, for
//   any body types, kinematic and static included, as long as one side moved or changed.
// - Layers 0..31 with a symmetric collision matrix (all pairs collide by default).
// - Nothing allocates in Step() once the scene is steady.
#include <cstdint>
#include <optional>
#include <span>

#include "engine/math.h"

namespace engine::physics {

enum class BodyType : std::uint8_t { Static, Kinematic, Dynamic };

/// Index plus generation; generation 0 is the null id. Stale ids are detected, never reused.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const BodyId&) const = default;
};

struct ShapeId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const ShapeId&) const = default;
};

struct BodyDef {
    BodyType type = BodyType::Static;
    Vec2 position;
    float angle = 0.0f;  // radians
    Vec2 scale{1.0f, 1.0f};
    Vec2 velocity;
    float gravityScale = 0.0f;
    bool enabled = true;
    void* userData = nullptr;
};

struct ShapeDef {
    bool isTrigger = false;
    int layer = 0;
    float restitution = 1.0f;
    void* userData = nullptr;
};

enum class EventKind : std::uint8_t {
    ContactBegin,
    ContactStay,
    ContactEnd,
    TriggerBegin,
    TriggerEnd
};

/// One event of the last step. For contacts, `normal` is unit length and points from shape
/// a toward shape b (so for b it points away from a; negate it for a). Up to two points.
/// For triggers, `a` is the trigger shape (if both are triggers, the one created first).
struct PhysicsEvent {
    EventKind kind = EventKind::ContactBegin;
    ShapeId a;
    ShapeId b;
    Vec2 normal;
    Vec2 points[2];
    int pointCount = 0;
};

struct RayHit {
    ShapeId shape;
    Vec2 point;
    Vec2 normal;  // unit length, facing the ray's origin side
    float distance = 0.0f;
};

struct CircleCastHit {
    ShapeId shape;
    Vec2 center;            // the circle's centre when it first touches the shape
    Vec2 normal;            // unit length, from the shape toward the circle
    float distance = 0.0f;  // how far the centre travelled
};

class CollisionWorld {
  public:
    /// `cellSize` hints the broad phase's grid cell (the board's cell size suits it well).
    explicit CollisionWorld(float cellSize = 1.0f);
    ~CollisionWorld();
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    void SetGravity(Vec2 gravity);
    /// Solid shapes closer than this count as touching (stay events for a ball resting on or
    /// sliding along a wall): 0.005 world units.
    float GetContactMargin() const;
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    BodyId CreateBody(const BodyDef& def);
    /// Destroys the body and its shapes; their ongoing contacts report ContactEnd / TriggerEnd
    /// at the next Step.
    void DestroyBody(BodyId id);
    bool IsValid(BodyId id) const;
    /// A disabled body neither moves nor touches anything; its contacts end.
    void SetEnabled(BodyId id, bool enabled);
    bool IsEnabled(BodyId id) const;
    /// Changing the type keeps the shapes; the body's pairs are looked at afresh.
    void SetType(BodyId id, BodyType type);
    void SetTransform(BodyId id, Vec2 position, float angle);
    void SetScale(BodyId id, Vec2 scale);
    Vec2 GetPosition(BodyId id) const;
    void SetLinearVelocity(BodyId id, Vec2 velocity);
    Vec2 GetLinearVelocity(BodyId id) const;
    void SetGravityScale(BodyId id, float scale);

    ShapeId AddCircle(BodyId body, Vec2 center, float radius, const ShapeDef& def);
    ShapeId AddBox(BodyId body, Vec2 center, Vec2 halfExtents, float angle, const ShapeDef& def);
    ShapeId AddPolygon(BodyId body, std::span<const Vec2> points, const ShapeDef& def);
    void DestroyShape(ShapeId id);
    bool IsValid(ShapeId id) const;
    void SetTrigger(ShapeId id, bool isTrigger);
    void SetLayer(ShapeId id, int layer);
    BodyId GetBody(ShapeId id) const;
    void* GetShapeUserData(ShapeId id) const;

    void Step(float dt);
    std::span<const PhysicsEvent> Events() const;

    /// First shape hit by a ray of unlimited length from `origin` along `direction`, among
    /// shapes whose layer bit is set in `layerMask`; triggers included. Rays starting inside a
    /// shape ignore that shape.
    std::optional<RayHit> RayCast(Vec2 origin, Vec2 direction, std::uint32_t layerMask) const;
    /// First shape met by a circle of `radius` swept from `origin` along `direction`, without
    /// limit, under the same rules as RayCast. A circle that starts touching a shape passes
    /// it unless it moves further in.
    std::optional<CircleCastHit> CircleCast(Vec2 origin, float radius, Vec2 direction,
                                            std::uint32_t layerMask) const;

  private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine::physics
