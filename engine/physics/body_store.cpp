/*
 * Keeps what is derived from bodies and shapes in step with them: world forms, bounds, grid
 * entries, counts per layer and the sorted dynamic list. The collision world's setters for place,
 * scale, type and layer change a field, then have UpdateShape work the rest out again. Shape slots
 * are recycled through freeShapes, and a growing generation tells an old id from the slot's new
 * tenant.
 */
#include "engine/physics/body_store.h"

#include <cmath>

namespace engine::physics {

void BodyStore::UpdateShape(std::uint32_t index) {
    Shape& s = shapes[index];
    const Body& b = bodies[s.body];
    float c = std::cos(b.angle), sn = std::sin(b.angle);
    if (s.isCircle) {
        Vec2 local{s.localCenter.x * b.scale.x, s.localCenter.y * b.scale.y};
        // A circle stays a circle under uneven scale, taking the larger factor: radius 0.5 at
        // scale (2, -3) becomes 1.5.
        float scale = std::max(std::fabs(b.scale.x), std::fabs(b.scale.y));
        s.world = WorldShape::Circle(b.position + Rotate(local, c, sn), s.localRadius * scale);
    } else {
        Vec2 pts[kMaxPolygonVertices];
        bool mirrored = b.scale.x * b.scale.y < 0.0f;  // mirroring flips the winding
        for (int i = 0; i < s.count; ++i) {
            // Read backwards when mirrored, which restores the counter-clockwise order AddPolygon
            // stored.
            Vec2 p = s.localPoints[mirrored ? s.count - 1 - i : i];
            pts[i] = b.position + Rotate({p.x * b.scale.x, p.y * b.scale.y}, c, sn);
        }
        s.world = WorldShape::Polygon(pts, s.count);
    }
    // The grid filed the shape under its former box, which Remove needs after s.box is
    // overwritten.
    Aabb old = s.box;
    s.box = s.world.Bounds();
    bodies[s.body].resting = false;  // a new radius, place or layer makes another step
    bool belongs = BelongsInGrid(s);
    if (s.inGrid && !belongs) staticGrid.Remove(index, old);
    if (belongs) staticGrid.Insert(index, s.box, 1u << s.layer);  // moves it if already in
    s.inGrid = belongs;
}

void BodyStore::LeaveGrid(std::uint32_t index) {
    Shape& s = shapes[index];
    if (s.inGrid) staticGrid.Remove(index, s.box);
    s.inGrid = false;
}

ShapeId BodyStore::AddShape(BodyId bodyId, Shape proto) {
    if (!GetBody(bodyId)) return {};
    std::uint32_t index;
    if (!freeShapes.empty()) {
        index = freeShapes.back();
        freeShapes.pop_back();
    } else {
        index = static_cast<std::uint32_t>(shapes.size());
        shapes.emplace_back();
    }
    // Read before proto overwrites the slot: one last at 3 gives 4, so GetShape turns down ids
    // still holding 3.
    std::uint32_t generation = shapes[index].generation + 1;
    proto.generation = generation;
    proto.alive = true;
    proto.body = bodyId.index;
    proto.serial = nextSerial++;
    proto.inGrid = false;
    proto.restitution = Clamp01(proto.restitution);
    if (!ValidLayer(proto.layer)) proto.layer = 0;
    shapes[index] = proto;
    Body& owner = bodies[bodyId.index];
    owner.shapes.push_back(index);
    owner.shapeCount = static_cast<std::uint32_t>(owner.shapes.size());
    owner.firstShape = owner.shapes[0];
    // IsBall reads shapeCount and firstShape, so both are set first.
    owner.ball = IsBall(owner);
    CountDynamicShape(bodyId.index, index, +1);
    UpdateShape(index);
    MarkDirty(bodyId.index);
    return {index, generation};
}

void BodyStore::RemoveShape(std::uint32_t index) {
    LeaveGrid(index);
    Shape& s = shapes[index];
    CountDynamicShape(s.body, index, -1);
    s.alive = false;
    auto& list = bodies[s.body].shapes;
    list.erase(std::find(list.begin(), list.end(), index));
    bodies[s.body].shapeCount = static_cast<std::uint32_t>(list.size());
    bodies[s.body].firstShape = list.empty() ? 0 : list[0];
    bodies[s.body].ball = IsBall(bodies[s.body]);
    freeShapes.push_back(index);
}

// Binary search keeps the order: with {2, 5, 9}, body 7 goes in before 9. A disabled dynamic body
// stays listed, and the step skips it.
void BodyStore::SyncDynamicList(std::uint32_t body) {
    const Body& b = bodies[body];
    bool wanted = b.alive && b.type == BodyType::Dynamic;
    auto at = std::lower_bound(dynamicBodies.begin(), dynamicBodies.end(), body);
    bool listed = at != dynamicBodies.end() && *at == body;
    if (wanted && !listed) dynamicBodies.insert(at, body);
    if (!wanted && listed) dynamicBodies.erase(at);
}

}  // namespace engine::physics
