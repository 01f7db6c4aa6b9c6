/*
 * Builds the walled field the tests run in and condenses each simulation step into a list of
 * events to assert on. Constructing a Scene puts four static walls into its world; a test then
 * adds bricks and balls, calls Step, and passes the returned events to Count or Has. The
 * definition helpers supply the defaults, among them a gravity scale of zero, so a body must ask
 * for gravity explicitly.
 */
#pragma once
// A small scene builder shared by the world tests: the board's walls, a brick, a ball.
#include <vector>

#include "engine/physics/collision_world.h"

namespace engine::physics::testing {

constexpr float kFieldWidth = 5.6f;
constexpr float kFieldHeight = 7.2f;
constexpr float kCell = 0.8f;
constexpr float kBallRadius = 0.07f;
// 0.95 * 0.8 * 0.5 = 0.38, which leaves a gap of 0.04 between two bricks in neighbouring cells.
constexpr float kBrickHalf = 0.95f * kCell * 0.5f;  // a brick fills 95% of its cell
constexpr float kWallThickness = 0.2f;
constexpr float kDt = 1.0f / 120.0f;

// Designated initialisers would trip -Wmissing-field-initializers, hence these helpers.
inline BodyDef MakeBody(BodyType type, Vec2 position, Vec2 velocity = {},
                        float gravityScale = 0.0f) {
    BodyDef d;
    d.type = type;
    d.position = position;
    d.velocity = velocity;
    d.gravityScale = gravityScale;
    return d;
}

inline ShapeDef Solid(float restitution = 1.0f, int layer = 0) {
    ShapeDef d;
    d.restitution = restitution;
    d.layer = layer;
    return d;
}

// The layer comes first here, the reverse of Solid. Restitution still matters for a shape later
// turned solid with SetTrigger.
inline ShapeDef Trigger(int layer = 0, float restitution = 1.0f) {
    ShapeDef d = Solid(restitution, layer);
    d.isTrigger = true;
    return d;
}

struct Scene {
    CollisionWorld world{kCell};
    ShapeId floor, left, right, top;
    BodyId floorBody;

    Scene() {
        float t = kWallThickness;
        // The walls lie outside the field, so their inner faces are exactly its edges: the floor's
        // centre is at y = -0.1 with half height 0.1, its top face at y = 0. Each is lengthened by
        // the thickness at both ends to close the corners.
        floor =
            Wall({kFieldWidth * 0.5f, -t * 0.5f}, {kFieldWidth * 0.5f + t, t * 0.5f}, &floorBody);
        left = Wall({-t * 0.5f, kFieldHeight * 0.5f}, {t * 0.5f, kFieldHeight * 0.5f + t}, nullptr);
        right = Wall({kFieldWidth + t * 0.5f, kFieldHeight * 0.5f},
                     {t * 0.5f, kFieldHeight * 0.5f + t}, nullptr);
        top = Wall({kFieldWidth * 0.5f, kFieldHeight + t * 0.5f},
                   {kFieldWidth * 0.5f + t, t * 0.5f}, nullptr);
    }

    ShapeId Wall(Vec2 center, Vec2 half, BodyId* bodyOut) {
        BodyId b = world.CreateBody(MakeBody(BodyType::Static, center));
        if (bodyOut) *bodyOut = b;
        return world.AddBox(b, {}, half, 0.0f, {});
    }

    ShapeId Brick(BodyType type, Vec2 center, ShapeDef def = {}) {
        BodyId b = world.CreateBody(MakeBody(type, center));
        return world.AddBox(b, {}, {kBrickHalf, kBrickHalf}, 0.0f, def);
    }

    ShapeId Ball(Vec2 position, Vec2 velocity, ShapeDef def = {}, float gravityScale = 0.0f) {
        BodyId b = world.CreateBody(MakeBody(BodyType::Dynamic, position, velocity, gravityScale));
        return world.AddCircle(b, {}, kBallRadius, def);
    }

    BodyId BodyOf(ShapeId s) const { return world.GetBody(s); }

    // Returns a copy, so a test can keep one step's events while running further steps.
    std::vector<PhysicsEvent> Step() {
        world.Step(kDt);
        auto e = world.Events();
        return {e.begin(), e.end()};
    }
};

inline int Count(const std::vector<PhysicsEvent>& events, EventKind kind) {
    int n = 0;
    for (const PhysicsEvent& e : events) n += e.kind == kind;
    return n;
}

// Matches the pair in either order; a test that cares which shape is `a` must compare the event's
// fields itself.
inline bool Has(const std::vector<PhysicsEvent>& events, EventKind kind, ShapeId a, ShapeId b) {
    for (const PhysicsEvent& e : events)
        if (e.kind == kind && ((e.a == a && e.b == b) || (e.a == b && e.b == a))) return true;
    return false;
}

}  // namespace engine::physics::testing
