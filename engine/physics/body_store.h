#pragma once
// The collision world's storage: its bodies and shapes in slots with generations, each
// shape's world-space form and bounds kept up to date, the static grid of what does not move
// by itself, and the bookkeeping the step reads (changed bodies, the sorted list of dynamic
// bodies, dynamic shapes per layer). The step itself is in collision_world.cpp.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/physics/collision_world.h"
#include "engine/physics/shape_geometry.h"
#include "engine/physics/spatial_grid.h"

namespace engine::physics {

// What the step reads for every moving ball comes first and fits one cache line; the body
// starts a line, so with hundreds of balls a coasting ball costs one line here, not three.
struct alignas(64) Body {
    Vec2 position;
    Vec2 velocity;
    float gravityScale = 0.0f;
    // The step reads these instead of `shapes`, whose storage lies elsewhere on the heap.
    std::uint32_t firstShape = 0;
    // A box of the static grid known to be empty (for the layers in freeMask) while the grid
    // keeps version freeVersion: a ball whose step stays inside needs no lookup.
    Aabb freeBox;
    std::uint32_t freeVersion = 0;
    std::uint32_t freeMask = 0;
    bool enabled = true;
    bool ball = false;     // one circle on the body's origin: MoveBall's case
    bool resting = false;  // its last step left it as it was: the next may be replayed
    bool dirty = false;    // moved or changed since the last step

    std::uint32_t generation = 0;
    bool alive = false;
    BodyType type = BodyType::Static;
    float angle = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    void* userData = nullptr;
    std::vector<std::uint32_t> shapes;
    std::uint32_t shapeCount = 0;
};

struct Shape {
    // What a step reads first, together: a moving ball's shape then spans two cache lines.
    Aabb box;
    std::uint32_t body = 0;
    std::uint32_t serial = 0;  // creation order, never reused
    int layer = 0;
    float restitution = 1.0f;
    bool isTrigger = false;
    bool isCircle = true;
    bool alive = false;
    bool inGrid = false;
    std::uint32_t generation = 0;
    WorldShape world;
    void* userData = nullptr;
    Vec2 localCenter;
    float localRadius = 0.0f;
    int count = 0;
    Vec2 localPoints[kMaxPolygonVertices];
};

inline Vec2 Rotate(Vec2 v, float c, float s) {
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

inline bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

struct BodyStore {
    explicit BodyStore(float cellSize) : staticGrid(cellSize) {
        std::fill(std::begin(layerMask), std::end(layerMask), ~0u);
    }

    std::uint32_t layerMask[32];
    std::vector<Body> bodies;
    std::vector<std::uint32_t> freeBodies;
    std::vector<Shape> shapes;
    std::vector<std::uint32_t> freeShapes;
    std::vector<std::uint32_t> dirtyBodies;
    std::vector<std::uint32_t> dynamicBodies;  // ascending, so steps visit them in creation slots
    // How many enabled dynamic shapes each layer has, kept up to date as bodies and shapes
    // change, so a step knows at once whether any two moving bodies could meet.
    int dynamicLayerShapes[32] = {};
    bool dynamicLayersStale = true;  // set whenever the counts or the layer matrix change
    std::uint32_t nextSerial = 1;
    SpatialGrid staticGrid;  // static and kinematic shapes

    Body* GetBody(BodyId id) {
        if (id.IsNull() || id.index >= bodies.size()) return nullptr;
        Body& b = bodies[id.index];
        return b.alive && b.generation == id.generation ? &b : nullptr;
    }
    const Body* GetBody(BodyId id) const { return const_cast<BodyStore*>(this)->GetBody(id); }
    Shape* GetShape(ShapeId id) {
        if (id.IsNull() || id.index >= shapes.size()) return nullptr;
        Shape& s = shapes[id.index];
        return s.alive && s.generation == id.generation ? &s : nullptr;
    }
    const Shape* GetShape(ShapeId id) const { return const_cast<BodyStore*>(this)->GetShape(id); }
    ShapeId IdOf(std::uint32_t shape) const { return {shape, shapes[shape].generation}; }

    bool Collides(int a, int b) const { return (layerMask[a] >> b) & 1u; }

    void MarkDirty(std::uint32_t body) {
        if (bodies[body].dirty) return;
        bodies[body].dirty = true;
        dirtyBodies.push_back(body);
    }

    bool BelongsInGrid(const Shape& s) const {
        const Body& b = bodies[s.body];
        return s.alive && b.enabled && b.type != BodyType::Dynamic;
    }

    /// The shape's world form and bounds from its body, and its place in the grid.
    void UpdateShape(std::uint32_t index);
    void UpdateBodyShapes(std::uint32_t body) {
        for (std::uint32_t s : bodies[body].shapes) UpdateShape(s);
    }
    void LeaveGrid(std::uint32_t index);
    ShapeId AddShape(BodyId bodyId, Shape proto);
    void RemoveShape(std::uint32_t index);
    void CountDynamicShape(std::uint32_t body, std::uint32_t shape, int delta) {
        const Body& b = bodies[body];
        if (b.type != BodyType::Dynamic || !b.enabled) return;
        dynamicLayerShapes[shapes[shape].layer] += delta;
        dynamicLayersStale = true;
    }
    void CountDynamicBody(std::uint32_t body, int delta) {
        for (std::uint32_t s : bodies[body].shapes) CountDynamicShape(body, s, delta);
    }
    bool IsBall(const Body& b) const {
        if (b.shapeCount != 1) return false;
        const Shape& only = shapes[b.firstShape];
        return only.isCircle && only.localCenter.x == 0.0f && only.localCenter.y == 0.0f;
    }
    /// Keeps the body in (or out of) the sorted list of dynamic bodies.
    void SyncDynamicList(std::uint32_t body);
};

}  // namespace engine::physics
