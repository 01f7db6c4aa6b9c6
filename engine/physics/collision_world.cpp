#include "engine/physics/collision_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/body_store.h"
#include "engine/physics/contact_tracker.h"
#include "engine/physics/shape_geometry.h"
#include "engine/physics/spatial_grid.h"

namespace engine::physics {
namespace {

constexpr int kMaxImpactsPerStep = 16;  // a ball wedged in a corner gives up the rest of the step
constexpr float kSkin = 1.0e-4f;        // gap left after an impact so the next sweep starts outside
constexpr float kRayLength = 1.0e30f;
constexpr int kRestingTouches = 4;  // a ball at rest touches the floor, maybe a wall or two

bool SameBits(Vec2 a, Vec2 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;  // -0 is not 0 here: the step could tell them apart
}

struct TriggerCrossing {
    std::uint32_t mover;
    std::uint32_t other;
    float fraction;
    Vec2 center;
};

/// What a circle of radius `r` covers on its way from `c` to `c + delta`.
Aabb SweptCircleBounds(Vec2 c, Vec2 delta, float r) {
    return {{std::min(c.x, c.x + delta.x) - r, std::min(c.y, c.y + delta.y) - r},
            {std::max(c.x, c.x + delta.x) + r, std::max(c.y, c.y + delta.y) + r}};
}

}  // namespace

// A ball's step that left it exactly as it found it (a ball lying on the floor under
// gravity). A step depends only on what is recorded here, the ball's shape and the static
// grid, so while all of it holds the next step is the same step, touches included, and is
// replayed instead of worked out again.
struct RestingStep {
    Vec2 position;
    Vec2 velocity;
    Vec2 gravity;
    float dt = 0.0f;
    float gravityScale = 0.0f;
    std::uint32_t gridVersion = 0;
    std::uint32_t mask = 0;
    std::uint32_t triggerChanges = 0;
    int touchCount = 0;
    PairTouch touches[kRestingTouches];
};

// The step, on top of the storage of bodies and shapes (body_store.h).
struct CollisionWorld::Impl : BodyStore {
    explicit Impl(float cellSize) : BodyStore(cellSize), dynamicGrid(cellSize) {
        candidates.reserve(256);
        crossings.reserve(64);
        events.reserve(4096);
    }

    Vec2 gravity;
    float margin = 0.005f;
    std::uint32_t dynamicLayers = 0;  // layers that enabled dynamic shapes are on
    bool dynamicBodiesMeet = false;   // some two of those layers collide
    SpatialGrid dynamicGrid;  // rebuilt per step, only when dynamic shapes can meet each other
    ContactTracker tracker;
    std::vector<std::uint32_t> candidates;
    std::vector<TriggerCrossing> crossings;
    std::vector<PhysicsEvent> events;
    std::vector<RestingStep> restingSteps;  // by body slot, read while Body::resting
    // Switching a shape to or from a trigger changes steps without changing the grid.
    std::uint32_t triggerChanges = 0;

    bool Active(const Body& b) const {
        return b.dirty || (b.enabled && b.type == BodyType::Dynamic);
    }

    // Pair bookkeeping: `a` of an event is the trigger (or the older shape); the normal
    // arrives pointing from `first` to `second` and is turned to match.
    void Touch(std::uint32_t first, std::uint32_t second, const Manifold& m, float time) {
        const Shape& s1 = shapes[first];
        const Shape& s2 = shapes[second];
        bool trigger = s1.isTrigger || s2.isTrigger;
        bool firstIsA =
            trigger && s1.isTrigger != s2.isTrigger ? s1.isTrigger : s1.serial < s2.serial;
        PairTouch t;
        t.key = ContactTracker::Key(s1.serial, s2.serial, trigger);
        t.time = time;
        t.trigger = trigger;
        t.event.a = IdOf(firstIsA ? first : second);
        t.event.b = IdOf(firstIsA ? second : first);
        t.event.normal = firstIsA ? m.normal : -m.normal;
        t.event.pointCount = m.pointCount;
        t.event.points[0] = m.points[0];
        t.event.points[1] = m.points[1];
        tracker.Add(t);
    }

    void TestPair(std::uint32_t a, std::uint32_t b, float time) {
        const Shape& sa = shapes[a];
        const Shape& sb = shapes[b];
        bool trigger = sa.isTrigger || sb.isTrigger;
        float m = trigger ? 0.0f : margin;
        if (!sa.box.Expanded(m).Overlaps(sb.box) || !Collides(sa.layer, sb.layer)) return;
        // Solid contacts need something that moves by itself: walls meeting walls, or a
        // slid brick meeting a wall, say nothing. Triggers report whatever the body types.
        if (!trigger && bodies[sa.body].type != BodyType::Dynamic &&
            bodies[sb.body].type != BodyType::Dynamic)
            return;
        Manifold manifold;
        if (Collide(sa.world, sb.world, m, manifold)) Touch(a, b, manifold, time);
    }

    void MoveBall(std::uint32_t index, float dt);

    // A ball whose step stays inside its known empty box moves on with nothing to look up:
    // the same outcome as MoveBall's empty lookup, without the call. False: MoveBall's turn.
    bool CoastBall(Body& body, float dt) {
        if (body.freeVersion != staticGrid.Version() || body.gravityScale != 0.0f) return false;
        Shape& s = shapes[body.firstShape];
        if (body.freeMask != layerMask[s.layer]) return false;
        const float r = s.world.radius;
        Vec2 c = body.position;
        const Aabb region = SweptCircleBounds(c, body.velocity * dt, r).Expanded(margin + kSkin);
        const Aabb& f = body.freeBox;
        if (!(region.min.x > f.min.x && region.min.y > f.min.y && region.max.x < f.max.x &&
              region.max.y < f.max.y))
            return false;
        c += body.velocity * dt;
        body.position = c;
        s.world.center = c;
        s.box = {{c.x - r, c.y - r}, {c.x + r, c.y + r}};
        return true;
    }
    void RememberIfResting(std::uint32_t index, Vec2 startPosition, Vec2 startVelocity, float dt,
                           std::size_t firstTouch) {
        Body& body = bodies[index];
        const std::size_t touches = tracker.TouchCount() - firstTouch;
        if (!SameBits(body.velocity, startVelocity) || body.freeVersion != 0 ||
            touches > kRestingTouches)
            return;
        if (restingSteps.size() < bodies.size()) restingSteps.resize(bodies.size());
        RestingStep& r = restingSteps[index];
        r.position = startPosition;
        r.velocity = startVelocity;
        r.gravity = gravity;
        r.dt = dt;
        r.gravityScale = body.gravityScale;
        r.gridVersion = staticGrid.Version();
        r.mask = layerMask[shapes[body.firstShape].layer];
        r.triggerChanges = triggerChanges;
        r.touchCount = static_cast<int>(touches);
        for (std::size_t k = 0; k < touches; ++k) r.touches[k] = tracker.TouchAt(firstTouch + k);
        body.resting = true;
    }
    bool ReplayRest(std::uint32_t index, float dt) {
        const Body& body = bodies[index];
        if (!body.resting) return false;
        const RestingStep& r = restingSteps[index];
        if (!SameBits(body.position, r.position) || !SameBits(body.velocity, r.velocity) ||
            !SameBits(gravity, r.gravity) || dt != r.dt || body.gravityScale != r.gravityScale ||
            staticGrid.Version() != r.gridVersion ||
            layerMask[shapes[body.firstShape].layer] != r.mask ||
            triggerChanges != r.triggerChanges)
            return false;
        for (int k = 0; k < r.touchCount; ++k) tracker.Add(r.touches[k]);
        return true;
    }
    void CollideDynamicPairs();
    void CollideDirtyBodies();
};

void CollisionWorld::Impl::MoveBall(std::uint32_t index, float dt) {
    // A kinematic brick may have been slid onto the ball: out first (then look again). Then
    // each straight stretch looks up what lies along it; the last lookup, which ends where
    // the ball ends, serves the touch test at the end.
    Body& body = bodies[index];
    const std::uint32_t si = body.firstShape;
    Shape& s = shapes[si];
    const Vec2 startPosition = body.position, startVelocity = body.velocity;
    const std::size_t firstTouch = tracker.TouchCount();
    body.resting = false;
    if (body.gravityScale != 0.0f) body.velocity += gravity * (body.gravityScale * dt);
    const float r = s.world.radius;
    const std::uint32_t layers = layerMask[s.layer];
    Vec2 c = body.position;
    auto gather = [&](Vec2 delta) {
        candidates.clear();
        staticGrid.Query(SweptCircleBounds(c, delta, r).Expanded(margin + kSkin), candidates,
                         layers);  // layers filtered here
    };
    auto place = [&] {
        body.position = c;
        s.world.center = c;
        s.box = {{c.x - r, c.y - r}, {c.x + r, c.y + r}};
    };
    {
        const Aabb region = SweptCircleBounds(c, body.velocity * dt, r).Expanded(margin + kSkin);
        // (CoastBall has already tried this ball's empty box.)
        candidates.clear();
        Aabb freeBox;
        if (staticGrid.QueryFree(region, candidates, layers, freeBox)) {
            body.freeBox = freeBox;
            body.freeVersion = staticGrid.Version();
            body.freeMask = layers;
        } else {
            body.freeVersion = 0;
        }
    }
    if (candidates.empty()) {  // open space: nothing to sweep, nothing to touch
        c += body.velocity * dt;
        place();
        return;
    }
    if (!s.isTrigger) {
        bool moved = false;
        for (std::uint32_t ci : candidates) {
            const Shape& o = shapes[ci];
            const Aabb ballBox{{c.x - r, c.y - r}, {c.x + r, c.y + r}};  // where the pushes left it
            if (o.isTrigger || !ballBox.Overlaps(o.box)) continue;
            Vec2 normal, closest;
            float dist = SignedDistance(o.world, c, normal, closest);
            if (dist < r - kSkin) {
                c += normal * (r - dist + kSkin);
                moved = true;
            }
        }
        if (moved) gather(body.velocity * dt);
    }

    float remaining = 1.0f, elapsed = 0.0f;
    for (int impact = 0; impact <= kMaxImpactsPerStep; ++impact) {
        Vec2 delta = body.velocity * (dt * remaining);
        if (impact == kMaxImpactsPerStep || delta.SqrLength() == 0.0f) {
            if (impact > 0) gather({});
            break;
        }
        if (impact > 0) gather(delta);
        const Aabb path = SweptCircleBounds(c, delta, r);
        float best = 1.0f;
        std::uint32_t hitOther = 0;
        bool hit = false;
        Vec2 hitNormal;
        crossings.clear();
        for (std::uint32_t ci : candidates) {
            const Shape& o = shapes[ci];
            if (!path.Overlaps(o.box)) continue;
            if (s.isTrigger || o.isTrigger) {
                float f;
                if (SweepCircleTouches(c, delta, r, o.world, f))
                    crossings.push_back({si, ci, f, c + delta * f});
                continue;
            }
            SweepHit h;
            if (SweepCircle(c, delta, r, o.world, h) && h.fraction < best) {
                best = h.fraction;
                hit = true;
                hitOther = ci;
                hitNormal = h.normal;
            }
        }
        for (const TriggerCrossing& x : crossings) {
            if (hit && x.fraction > best) continue;
            Manifold m;
            if (Collide(WorldShape::Circle(x.center, r), shapes[x.other].world, r + 1.0f, m))
                Touch(si, x.other, m, elapsed + remaining * x.fraction);
        }
        if (!hit) {
            c += delta;
            break;
        }
        c += delta * best + hitNormal * kSkin;
        float restitution = std::min(s.restitution, shapes[hitOther].restitution);
        float vn = Dot(body.velocity, hitNormal);
        if (vn < 0.0f) body.velocity -= hitNormal * ((1.0f + restitution) * vn);
        Manifold m;
        m.normal = -hitNormal;  // from the ball toward what it hit
        m.points[0] = c - hitNormal * (r + kSkin);
        m.pointCount = 1;
        elapsed += remaining * best;
        Touch(si, hitOther, m, elapsed);
        remaining *= 1.0f - best;
        if (remaining <= 1.0e-6f) {
            gather({});
            break;
        }
    }
    place();
    for (std::uint32_t ci : candidates) TestPair(si, ci, 1.0f);
    if (SameBits(body.position, startPosition))
        RememberIfResting(index, startPosition, startVelocity, dt, firstTouch);
}

void CollisionWorld::Impl::CollideDynamicPairs() {
    // Most scenes keep their moving bodies apart by layer; that is worked out again only
    // when bodies, shapes, layers or the matrix change.
    if (dynamicLayersStale) {
        dynamicLayersStale = false;
        dynamicLayers = 0;
        for (int layer = 0; layer < 32; ++layer)
            if (dynamicLayerShapes[layer] > 0) dynamicLayers |= 1u << layer;
        dynamicBodiesMeet = false;
        for (std::uint32_t bits = dynamicLayers; bits != 0 && !dynamicBodiesMeet; bits &= bits - 1)
            dynamicBodiesMeet = (layerMask[std::countr_zero(bits)] & dynamicLayers) != 0;
    }
    if (!dynamicBodiesMeet) return;
    const std::uint32_t present = dynamicLayers;
    dynamicGrid.Clear();
    for (std::uint32_t bi : dynamicBodies) {
        const Body& b = bodies[bi];
        if (!b.enabled) continue;
        for (std::uint32_t s : b.shapes)
            if (layerMask[shapes[s].layer] & present)
                dynamicGrid.Insert(s, shapes[s].box, 1u << shapes[s].layer);
    }
    if (dynamicGrid.Empty()) return;
    for (std::uint32_t bi : dynamicBodies) {
        const Body& b = bodies[bi];
        if (!b.enabled) continue;
        for (std::uint32_t s : b.shapes) {
            if (!(layerMask[shapes[s].layer] & present)) continue;
            candidates.clear();
            dynamicGrid.Query(shapes[s].box.Expanded(margin), candidates,
                              layerMask[shapes[s].layer]);
            for (std::uint32_t c : candidates)
                if (shapes[c].body != bi && shapes[c].serial > shapes[s].serial)
                    TestPair(s, c, 1.0f);
        }
    }
}

void CollisionWorld::Impl::CollideDirtyBodies() {
    for (std::uint32_t bi : dirtyBodies) {
        const Body& b = bodies[bi];
        if (!b.alive || !b.enabled || b.type == BodyType::Dynamic) continue;
        for (std::uint32_t s : b.shapes) {
            candidates.clear();
            staticGrid.Query(shapes[s].box.Expanded(margin), candidates,
                             layerMask[shapes[s].layer]);
            for (std::uint32_t c : candidates) {
                const Body& other = bodies[shapes[c].body];
                if (shapes[c].body == bi) continue;
                // Two changed bodies would find each other twice; let the older shape test.
                if (other.dirty && shapes[c].serial < shapes[s].serial) continue;
                TestPair(s, c, 0.0f);
            }
        }
    }
}

CollisionWorld::CollisionWorld(float cellSize) : impl_(new Impl(cellSize)) {}
CollisionWorld::~CollisionWorld() {
    delete impl_;
}

void CollisionWorld::SetGravity(Vec2 gravity) {
    impl_->gravity = gravity;
}
float CollisionWorld::GetContactMargin() const {
    return impl_->margin;
}

void CollisionWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    auto set = [&](int a, int b) {
        if (collide)
            impl_->layerMask[a] |= 1u << b;
        else
            impl_->layerMask[a] &= ~(1u << b);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    impl_->dynamicLayersStale = true;
    // Every pair may have changed its mind.
    for (std::uint32_t i = 0; i < impl_->bodies.size(); ++i)
        if (impl_->bodies[i].alive) impl_->MarkDirty(i);
}

bool CollisionWorld::LayersCollide(int layerA, int layerB) const {
    return ValidLayer(layerA) && ValidLayer(layerB) && impl_->Collides(layerA, layerB);
}

BodyId CollisionWorld::CreateBody(const BodyDef& def) {
    Impl& w = *impl_;
    std::uint32_t index;
    if (!w.freeBodies.empty()) {
        index = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        index = static_cast<std::uint32_t>(w.bodies.size());
        w.bodies.emplace_back();
    }
    Body& b = w.bodies[index];
    b.generation += 1;
    b.alive = true;
    b.type = def.type;
    b.position = def.position;
    b.angle = def.angle;
    b.scale = def.scale;
    b.velocity = def.velocity;
    b.gravityScale = def.gravityScale;
    b.enabled = def.enabled;
    b.userData = def.userData;
    b.dirty = false;
    b.shapes.clear();
    b.shapeCount = 0;
    b.ball = false;
    b.resting = false;
    b.freeVersion = 0;
    w.MarkDirty(index);
    w.SyncDynamicList(index);
    return {index, b.generation};
}

void CollisionWorld::DestroyBody(BodyId id) {
    Body* b = impl_->GetBody(id);
    if (!b) return;
    while (!b->shapes.empty()) impl_->RemoveShape(b->shapes.back());
    b->alive = false;
    impl_->SyncDynamicList(id.index);
    impl_->freeBodies.push_back(id.index);
}

bool CollisionWorld::IsValid(BodyId id) const {
    return impl_->GetBody(id) != nullptr;
}

void CollisionWorld::SetEnabled(BodyId id, bool enabled) {
    Body* b = impl_->GetBody(id);
    if (!b || b->enabled == enabled) return;
    impl_->CountDynamicBody(id.index, -1);
    b->enabled = enabled;
    impl_->CountDynamicBody(id.index, +1);
    impl_->UpdateBodyShapes(id.index);
    impl_->MarkDirty(id.index);
}

bool CollisionWorld::IsEnabled(BodyId id) const {
    const Body* b = impl_->GetBody(id);
    return b && b->enabled;
}

void CollisionWorld::SetType(BodyId id, BodyType type) {
    Body* b = impl_->GetBody(id);
    if (!b || b->type == type) return;
    impl_->CountDynamicBody(id.index, -1);
    b->type = type;
    impl_->CountDynamicBody(id.index, +1);
    if (type != BodyType::Dynamic) b->velocity = {};
    impl_->UpdateBodyShapes(id.index);  // dynamic shapes live outside the grid
    impl_->MarkDirty(id.index);
    impl_->SyncDynamicList(id.index);
}

void CollisionWorld::SetTransform(BodyId id, Vec2 position, float angle) {
    Body* b = impl_->GetBody(id);
    if (!b) return;
    b->position = position;
    b->angle = angle;
    impl_->UpdateBodyShapes(id.index);
    impl_->MarkDirty(id.index);
}

void CollisionWorld::SetScale(BodyId id, Vec2 scale) {
    Body* b = impl_->GetBody(id);
    if (!b) return;
    b->scale = scale;
    impl_->UpdateBodyShapes(id.index);
    impl_->MarkDirty(id.index);
}

Vec2 CollisionWorld::GetPosition(BodyId id) const {
    const Body* b = impl_->GetBody(id);
    return b ? b->position : Vec2{};
}

void CollisionWorld::SetLinearVelocity(BodyId id, Vec2 velocity) {
    if (Body* b = impl_->GetBody(id)) b->velocity = velocity;
}

Vec2 CollisionWorld::GetLinearVelocity(BodyId id) const {
    const Body* b = impl_->GetBody(id);
    return b ? b->velocity : Vec2{};
}

void CollisionWorld::SetGravityScale(BodyId id, float scale) {
    if (Body* b = impl_->GetBody(id)) b->gravityScale = scale;
}

namespace {
Shape ShapeFromDef(const ShapeDef& def) {
    Shape s;
    s.isTrigger = def.isTrigger;
    s.layer = def.layer;
    s.restitution = def.restitution;
    s.userData = def.userData;
    return s;
}
}  // namespace

ShapeId CollisionWorld::AddCircle(BodyId body, Vec2 center, float radius, const ShapeDef& def) {
    Shape s = ShapeFromDef(def);
    s.isCircle = true;
    s.localCenter = center;
    s.localRadius = std::fabs(radius);
    return impl_->AddShape(body, s);
}

ShapeId CollisionWorld::AddBox(BodyId body, Vec2 center, Vec2 halfExtents, float angle,
                               const ShapeDef& def) {
    float c = std::cos(angle), sn = std::sin(angle);
    float hx = std::fabs(halfExtents.x), hy = std::fabs(halfExtents.y);
    Vec2 corners[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (Vec2& p : corners) p = center + Rotate(p, c, sn);
    return AddPolygon(body, corners, def);
}

ShapeId CollisionWorld::AddPolygon(BodyId body, std::span<const Vec2> points, const ShapeDef& def) {
    int n = static_cast<int>(points.size());
    if (n < 3 || n > kMaxPolygonVertices) return {};
    float area2 = 0.0f;
    for (int i = 0; i < n; ++i) area2 += Cross(points[i], points[(i + 1) % n]);
    if (std::fabs(area2) < 1e-12f) return {};
    Shape s = ShapeFromDef(def);
    s.isCircle = false;
    s.count = n;
    for (int i = 0; i < n; ++i) s.localPoints[i] = points[area2 > 0.0f ? i : n - 1 - i];
    return impl_->AddShape(body, s);
}

void CollisionWorld::DestroyShape(ShapeId id) {
    Shape* s = impl_->GetShape(id);
    if (!s) return;
    impl_->MarkDirty(s->body);
    impl_->RemoveShape(id.index);
}

bool CollisionWorld::IsValid(ShapeId id) const {
    return impl_->GetShape(id) != nullptr;
}

void CollisionWorld::SetTrigger(ShapeId id, bool isTrigger) {
    Shape* s = impl_->GetShape(id);
    if (!s || s->isTrigger == isTrigger) return;
    s->isTrigger = isTrigger;
    impl_->triggerChanges += 1;
    impl_->MarkDirty(s->body);
}

void CollisionWorld::SetLayer(ShapeId id, int layer) {
    Shape* s = impl_->GetShape(id);
    if (!s || !ValidLayer(layer) || s->layer == layer) return;
    impl_->CountDynamicShape(s->body, id.index, -1);
    s->layer = layer;
    impl_->CountDynamicShape(s->body, id.index, +1);
    impl_->UpdateShape(id.index);  // the grid files shapes by layer
    impl_->MarkDirty(s->body);
}

BodyId CollisionWorld::GetBody(ShapeId id) const {
    const Shape* s = impl_->GetShape(id);
    return s ? BodyId{s->body, impl_->bodies[s->body].generation} : BodyId{};
}

void* CollisionWorld::GetShapeUserData(ShapeId id) const {
    const Shape* s = impl_->GetShape(id);
    return s ? s->userData : nullptr;
}

void CollisionWorld::Step(float dt) {
    Impl& w = *impl_;
    for (std::uint32_t i : w.dynamicBodies) {
        Body& b = w.bodies[i];
        // Only one circle on its origin moves (the header's contract).
        if (!b.enabled || !b.ball) continue;
        if (!w.CoastBall(b, dt) && !w.ReplayRest(i, dt)) w.MoveBall(i, dt);
    }
    w.CollideDynamicPairs();
    w.CollideDirtyBodies();

    auto carry = [&w](ShapeId a, ShapeId b) {
        const Shape* sa = w.GetShape(a);
        const Shape* sb = w.GetShape(b);
        if (!sa || !sb) return false;
        const Body& ba = w.bodies[sa->body];
        const Body& bb = w.bodies[sb->body];
        return ba.enabled && bb.enabled && !w.Active(ba) && !w.Active(bb);
    };
    w.tracker.Finish(carry, w.events);

    for (std::uint32_t bi : w.dirtyBodies) w.bodies[bi].dirty = false;
    w.dirtyBodies.clear();
}

std::span<const PhysicsEvent> CollisionWorld::Events() const {
    return impl_->events;
}

std::optional<RayHit> CollisionWorld::RayCast(Vec2 origin, Vec2 direction,
                                              std::uint32_t layerMask) const {
    Vec2 dir = direction.Normalized();
    if (dir.SqrLength() == 0.0f) return std::nullopt;
    const Impl& w = *impl_;
    std::optional<RayHit> best;
    std::uint32_t bestShape = 0;
    // The nearest hit; of two at the same distance, the shape in the lower slot.
    auto consider = [&](std::uint32_t i) {
        const Shape& s = w.shapes[i];
        if (!s.alive || !w.bodies[s.body].enabled || !((layerMask >> s.layer) & 1u)) return;
        RayResult r;
        if (!RayCastShape(s.world, origin, dir, kRayLength, r)) return;
        if (best &&
            (r.distance > best->distance || (r.distance == best->distance && i > bestShape)))
            return;
        best = RayHit{w.IdOf(i), origin + dir * r.distance, r.normal, r.distance};
        bestShape = i;
    };
    // Moving shapes stay out of the grid; most rays skip their layers (the aim skips balls).
    std::uint32_t movingLayers = 0;
    for (int layer = 0; layer < 32; ++layer)
        if (w.dynamicLayerShapes[layer] > 0) movingLayers |= 1u << layer;
    if (movingLayers & layerMask) {
        for (std::uint32_t bi : w.dynamicBodies)
            for (std::uint32_t s : w.bodies[bi].shapes) consider(s);
    }
    w.staticGrid.ForEachAlongRay(origin, dir, layerMask, [&](std::uint32_t i) {
        consider(i);
        return best ? best->distance : kRayLength;
    });
    return best;
}

std::optional<CircleCastHit> CollisionWorld::CircleCast(Vec2 origin, float radius, Vec2 direction,
                                                        std::uint32_t layerMask) const {
    const Vec2 dir = direction.Normalized();
    if (dir.SqrLength() == 0.0f || !(radius >= 0.0f)) return std::nullopt;
    const Impl& w = *impl_;
    std::optional<CircleCastHit> best;
    std::uint32_t bestShape = 0;
    // The nearest hit; of two at the same distance, the shape in the lower slot.
    auto consider = [&](std::uint32_t i) {
        const Shape& s = w.shapes[i];
        if (!s.alive || !w.bodies[s.body].enabled || !((layerMask >> s.layer) & 1u)) return;
        // A sweep just long enough to pass the whole shape keeps the fraction precise.
        const Aabb b = s.world.Bounds().Expanded(radius);
        const Vec2 far{
            std::fabs(b.min.x - origin.x) > std::fabs(b.max.x - origin.x) ? b.min.x : b.max.x,
            std::fabs(b.min.y - origin.y) > std::fabs(b.max.y - origin.y) ? b.min.y : b.max.y};
        const float length = (far - origin).Length() + 1.0f;
        SweepHit hit;
        if (!SweepCircle(origin, dir * length, radius, s.world, hit)) return;
        const float distance = hit.fraction * length;
        if (best && (distance > best->distance || (distance == best->distance && i > bestShape)))
            return;
        best = CircleCastHit{w.IdOf(i), origin + dir * distance, hit.normal, distance};
        bestShape = i;
    };
    // A circle wider than a cell could touch a cell none of the walks below crosses.
    if (2.0f * radius >= w.staticGrid.CellSize()) {
        for (std::uint32_t i = 0; i < w.shapes.size(); ++i) consider(i);
        return best;
    }
    std::uint32_t movingLayers = 0;
    for (int layer = 0; layer < 32; ++layer)
        if (w.dynamicLayerShapes[layer] > 0) movingLayers |= 1u << layer;
    if (movingLayers & layerMask) {
        for (std::uint32_t bi : w.dynamicBodies)
            for (std::uint32_t s : w.bodies[bi].shapes) consider(s);
    }
    // The strip the circle sweeps, narrower than a cell: every cell it crosses is crossed by
    // its centre line or one of its edges. A touch lies at most a radius past the centre's
    // travel, so each walk goes that much further.
    const Vec2 side{-dir.y * radius, dir.x * radius};
    for (const Vec2 offset : {Vec2{}, side, -side}) {
        w.staticGrid.ForEachAlongRay(origin + offset, dir, layerMask, [&](std::uint32_t i) {
            consider(i);
            return best ? best->distance + radius : kRayLength;
        });
    }
    return best;
}

}  // namespace engine::physics
