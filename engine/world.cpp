#include "engine/world.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/behaviour.h"
#include "engine/physics_components.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
World* g_current = nullptr;
}

World::World(std::uint64_t seed)
    : random_(seed),
      physics_(std::make_unique<physics::CollisionWorld>(0.8f)),
      ui_(std::make_unique<UISystem>(*this)),
      previous_(g_current) {
    g_current = this;
    layerNames_.emplace_back("Default");
    slots_.reserve(1024);
    behaviours_.reserve(1024);
    routines_.reserve(1024);
}

World::~World() {
    // The same path as Destroy: children first, OnDisable, then OnDestroy, so a behaviour
    // that adds itself to a list in OnEnable is off it again. A handler that makes new
    // objects while the world goes gets a few more passes, then they go unannounced.
    for (int pass = 0; pass < 4 && !roots_.empty(); ++pass) {
        destroyScratch_.assign(roots_.begin(), roots_.end());
        for (GameObject* root : destroyScratch_) Destroy(*root);
        destroyScratch_.clear();
        FlushDestroyed();
    }
    for (auto& e : routines_) {
        if (e.handle) e.handle.destroy();
    }
    routines_.clear();
    ui_.reset();
    slots_.clear();
    if (g_current == this) g_current = previous_;
}

World& World::Current() {
    if (g_current == nullptr) {
        std::fprintf(stderr, "engine: no world exists\n");
        std::abort();
    }
    return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

// ---------------------------------------------------------------- objects

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.object = std::make_unique<GameObject>(*this, ObjectId{index, slot.generation},
                                               std::move(name));
    GameObject& o = *slot.object;
    ++liveObjects_;
    roots_.push_back(&o);
    if (parent) o.SetParent(parent, false);
    return o;
}

GameObject& World::Instantiate(const Prefab& prefab, GameObject* parent) {
    ++building_;
    GameObject& root = prefab(*this);
    if (parent) root.SetParent(parent, false);
    --building_;
    if (building_ == 0) Wake(root);
    return root;
}

void World::Wake(GameObject& root) {
    if (!root.activeInHierarchy()) return;
    for (std::size_t i = 0; i < root.components_.size(); ++i) {
        ActivateComponent(*root.components_[i]);
    }
    for (std::size_t i = 0; i < root.children_.size(); ++i) Wake(*root.children_[i]);
}

GameObject* World::Resolve(ObjectId id) const {
    if (id.IsNull() || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    if (s.generation != id.generation || !s.object) return nullptr;
    return s.object.get();
}

GameObject* World::Find(std::string_view name) const {
    for (GameObject* r : roots_) {
        if (r->name() == name && !r->isDestroying()) return r;
        if (GameObject* c = r->FindChild(name)) return c;
    }
    return nullptr;
}

void World::OnRootChanged(GameObject& o, bool isRoot) {
    if (isRoot) {
        roots_.push_back(&o);
        return;
    }
    // Usually an object just created (a template's child being placed): it is at the back.
    const auto at = std::find(roots_.rbegin(), roots_.rend(), &o);
    if (at != roots_.rend()) roots_.erase(std::next(at).base());
}

void World::Destroy(GameObject& object) {
    if (object.destroying_) return;
    // The whole subtree goes; each object is flagged so later calls are harmless.
    // Its bodies leave the physics at once: a brick broken in one fixed step must not be hit
    // in the next ones, however many of them this frame still holds.
    struct Mark {
        static void Run(World& w, GameObject& o) {
            o.destroying_ = true;
            if (BodyRecord* r = w.RecordOf(o); r && !r->body.IsNull() && r->colliders > 0)
                w.physics_->SetEnabled(r->body, false);
            for (GameObject* c : o.children_) Run(w, *c);
        }
    };
    Mark::Run(*this, object);
    pendingDestroy_.push_back(&object);
}

// ---------------------------------------------------------------- lifecycle

void World::OnComponentAttached(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) behaviours_.push_back(b);
    if (building_ == 0 && c.gameObject().activeInHierarchy()) ActivateComponent(c);
}

void World::ActivateComponent(Component& c) {
    GameObject& o = c.gameObject();
    if (!o.activeInHierarchy() || o.destroying_) return;
    if (!c.awake_) {
        c.awake_ = true;
        c.Awake();
        if (!o.activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.live_) {
        c.live_ = true;
        c.OnEnable();
        if (auto* b = dynamic_cast<Behaviour*>(&c); b && !b->started_ && !b->startQueued_) {
            b->startQueued_ = true;
            pendingStarts_.push_back(b);
        }
    }
}

void World::DeactivateComponent(Component& c) {
    if (c.live_) {
        c.live_ = false;
        c.OnDisable();
    }
}

void World::OnActivationChanged(GameObject& o, bool nowActive) {
    if (building_ > 0) return;  // woken as a whole when the template is done
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (nowActive) {
            ActivateComponent(c);
        } else {
            DeactivateComponent(c);
            if (auto* b = dynamic_cast<Behaviour*>(&c)) StopRoutinesOf(*b);
        }
    }
}

void World::OnComponentEnabledChanged(Component& c) {
    if (building_ > 0) return;
    if (c.enabled_) {
        ActivateComponent(c);
    } else {
        DeactivateComponent(c);
    }
}

void World::RunStarts() {
    if (pendingStarts_.empty()) return;
    startScratch_.swap(pendingStarts_);
    pendingStarts_.clear();
    for (Behaviour* b : startScratch_) {
        b->startQueued_ = false;
        if (b->started_ || b->gameObject().destroying_) continue;
        if (!b->isActiveAndEnabled()) continue;  // queued again when it next becomes live
        b->started_ = true;
        b->Start();
    }
    startScratch_.clear();
}

// ---------------------------------------------------------------- frame

void World::RunFrame(float unscaledDeltaSeconds) {
    float dt = std::min(unscaledDeltaSeconds, GameTime::kMaxDeltaTime);
    if (dt < 0.0f) dt = 0.0f;
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;

    input_.BeginFrame();
    ui_->ProcessInput();

    RunStarts();

    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    // The stall guard scales with the time scale, so a fast-forward gets all its steps.
    const float scale = std::max(time_.timeScale, 1.0f);
    const int maxSteps = static_cast<int>(GameTime::kMaxDeltaTime * scale / time_.fixedDeltaTime) + 2;
    while (fixedAccumulator_ >= time_.fixedDeltaTime && steps < maxSteps) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        // Whatever a step switched on gets its Start before the next step, not at the next
        // frame: how many steps a frame holds must not change what a behaviour sees.
        RunStarts();
        FixedStep();
        ++steps;
    }
    if (steps == maxSteps) fixedAccumulator_ = 0.0;

    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->started_ && b->live_) b->Update();
    }

    ResumeRoutines(false);
    if (onRender) onRender();
    ResumeRoutines(true);
    FlushDestroyed();
    Prefs().FlushIfAsked();
}

void World::RunFor(float seconds, float frameSeconds) {
    int frames = static_cast<int>(seconds / frameSeconds + 0.5f);
    for (int i = 0; i < frames; ++i) RunFrame(frameSeconds);
}

void World::FixedStep() {
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->started_ && b->live_) b->FixedUpdate();
    }
    PushTransformsToBodies();
    physics_->Step(time_.fixedDeltaTime);
    PullBodiesToTransforms();
    DeliverPhysicsEvents();
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutineFor(Behaviour& owner, Routine routine) {
    if (!owner.gameObject().activeInHierarchy() || owner.gameObject().destroying_) return {};
    RoutineEntry e;
    e.handle = routine.Release();
    if (!e.handle) return {};
    e.owner = &owner;
    e.id = ++nextRoutineId_;
    routines_.push_back(e);
    ++owner.routinesHeld_;
    RoutineHandle h{e.id};
    Resume(routines_.size() - 1);
    return h;
}

void World::Resume(std::size_t index) {
    Routine::Handle h = routines_[index].handle;
    routines_[index].running = true;
    h.promise().wait = WaitKind::None;
    h.resume();
    RoutineEntry& e = routines_[index];  // the vector may have grown meanwhile
    e.running = false;
    if (h.done() || e.cancelled) {
        DropRoutine(e);
        return;
    }
    e.suspendedFrame = time_.frameCount;
    e.suspendStamp = phaseStamp_;
    e.resumeAt = time_.time + h.promise().waitSeconds;
}

void World::ResumeRoutines(bool endOfFrame) {
    const std::uint64_t pass = ++phaseStamp_;
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (!e.handle || e.running || e.cancelled) continue;
        WaitKind w = e.handle.promise().wait;
        bool due = false;
        if (endOfFrame) {
            due = w == WaitKind::EndOfFrame;
        } else if (e.suspendedFrame < time_.frameCount) {
            due = w == WaitKind::NextFrame || (w == WaitKind::Seconds && time_.time >= e.resumeAt);
        }
        // A wait begun during this very pass belongs to a later one.
        if (!due || e.suspendStamp >= pass) continue;
        Resume(i);
    }
}

void World::StopRoutine(RoutineHandle handle) {
    if (handle.IsNull()) return;
    for (auto& e : routines_) {
        if (e.id != handle.id || !e.handle) continue;
        if (e.running) {
            e.cancelled = true;
        } else {
            DropRoutine(e);
        }
        return;
    }
}

void World::DropRoutine(RoutineEntry& e) {
    e.handle.destroy();
    e.handle = nullptr;
    --e.owner->routinesHeld_;
    routinesDirty_ = true;
}

void World::StopRoutinesOf(const Behaviour& owner) {
    if (owner.routinesHeld_ == 0) return;
    for (auto& e : routines_) {
        if (e.owner != &owner || !e.handle) continue;
        if (e.running) {
            e.cancelled = true;
        } else {
            DropRoutine(e);
        }
    }
}

std::size_t World::routineCount() const {
    std::size_t n = 0;
    for (const auto& e : routines_) n += (e.handle && !e.cancelled) ? 1 : 0;
    return n;
}

void World::CompactRoutines() {
    if (!routinesDirty_) return;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& e) { return !e.handle; }),
                    routines_.end());
    routinesDirty_ = false;
}

// ---------------------------------------------------------------- destruction

void World::FlushDestroyed() {
    if (pendingDestroy_.empty()) {
        CompactRoutines();
        return;
    }
    while (!pendingDestroy_.empty()) {
        destroyScratch_.swap(pendingDestroy_);
        pendingDestroy_.clear();
        for (GameObject* o : destroyScratch_) {
            // A child whose parent is also going is handled with the parent.
            if (o->parent_ && o->parent_->destroying_) continue;
            DestroyNow(*o);
        }
        destroyScratch_.clear();
    }
    // The shared lists lose every removed object in one pass each, so tearing down N balls
    // costs N, not N times the scene; the objects stay allocated until then.
    auto removed = [](const Behaviour* b) { return b->gameObject().removed_; };
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), removed),
                      behaviours_.end());
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), removed),
                         pendingStarts_.end());
    roots_.erase(std::remove_if(roots_.begin(), roots_.end(),
                                [](const GameObject* o) { return o->removed_; }),
                 roots_.end());
    bodySlots_.erase(std::remove_if(bodySlots_.begin(), bodySlots_.end(),
                                    [this](std::uint32_t i) { return bodies_[i].body.IsNull(); }),
                     bodySlots_.end());
    for (std::unique_ptr<GameObject>& dead : graveyard_) {
        freeSlots_.push_back(dead->id_.index);
        dead.reset();
    }
    graveyard_.clear();
    CompactRoutines();
}

void World::DestroyNow(GameObject& o) {
    o.removed_ = true;
    // Children first, then this object, each told once.
    while (!o.children_.empty()) {
        GameObject* c = o.children_.back();
        c->destroying_ = true;
        DestroyNow(*c);
        // A removed parent's list is not searched: its last child leaves from the back.
        if (!o.children_.empty() && o.children_.back() == c) {
            o.children_.pop_back();
        } else {
            o.children_.erase(std::remove(o.children_.begin(), o.children_.end(), c),
                              o.children_.end());
        }
    }
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        DeactivateComponent(c);
        if (auto* b = dynamic_cast<Behaviour*>(&c)) StopRoutinesOf(*b);
    }
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.awake_) c.OnDestroy();
    }
    if (BodyRecord* r = RecordOf(o); r && !r->body.IsNull()) {
        physics_->DestroyBody(r->body);
        *r = BodyRecord{};  // its slot leaves bodySlots_ at the end of the flush
    }
    if (o.parent_) {
        if (!o.parent_->removed_) {
            auto& sib = o.parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
        }
        o.parent_ = nullptr;
    }
    // Unreachable from here on (Resolve finds nothing); freed at the end of the flush.
    Slot& slot = slots_[o.id_.index];
    graveyard_.push_back(std::move(slot.object));
    ++slot.generation;
    --liveObjects_;
}

// ---------------------------------------------------------------- layers

int World::Layer(std::string_view name) {
    for (std::size_t i = 0; i < layerNames_.size(); ++i) {
        if (layerNames_[i] == name) return static_cast<int>(i);
    }
    if (layerNames_.size() >= 32) {
        std::fprintf(stderr, "engine: more than 32 layers\n");
        std::abort();
    }
    layerNames_.emplace_back(name);
    return static_cast<int>(layerNames_.size() - 1);
}

std::uint32_t World::LayerMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (auto n : names) mask |= 1u << Layer(n);
    return mask;
}

void World::SetLayerCollision(std::string_view a, std::string_view b, bool collide) {
    physics_->SetLayerCollision(Layer(a), Layer(b), collide);
}

// ---------------------------------------------------------------- physics glue

World::BodyRecord* World::RecordOf(const GameObject& o) {
    if (o.id_.index >= bodies_.size()) return nullptr;
    return &bodies_[o.id_.index];
}

physics::BodyId World::BodyOf(const GameObject& o) const {
    if (o.id_.index >= bodies_.size()) return {};
    return bodies_[o.id_.index].body;
}

World::BodyRecord& World::EnsureBody(GameObject& o) {
    if (o.id_.index >= bodies_.size()) bodies_.resize(o.id_.index + 1);
    BodyRecord& r = bodies_[o.id_.index];
    if (!r.body.IsNull()) return r;
    Rigidbody* rb = o.GetComponent<Rigidbody>();
    physics::BodyDef def;
    def.type = rb == nullptr ? physics::BodyType::Static
               : rb->kind() == BodyKind::Kinematic ? physics::BodyType::Kinematic
                                                    : physics::BodyType::Dynamic;
    Transform& t = o.transform();
    r.syncedPosition = t.position();
    r.syncedRotation = t.rotation();
    r.syncedScale = t.lossyScale();
    r.syncedVersion = t.version();
    def.position = r.syncedPosition.xy();
    def.angle = r.syncedRotation * kDegToRad;
    def.scale = r.syncedScale.xy();
    def.gravityScale = rb ? rb->gravityScale() : 0.0f;
    def.velocity = rb ? rb->pendingVelocity_ : Vec2{};
    def.userData = &o;
    r.body = physics_->CreateBody(def);
    r.rigidbody = rb;
    r.colliders = 0;
    bodySlots_.push_back(o.id_.index);
    return r;
}

void World::AddCollider(Collider& c) {
    GameObject& o = c.gameObject();
    BodyRecord& r = EnsureBody(o);
    if (c.shape_.IsNull()) {
        physics::ShapeDef def;
        def.isTrigger = c.isTrigger_;
        def.layer = o.layer();
        def.restitution = c.restitution_;
        def.userData = &c;
        c.shape_ = c.CreateShape(*physics_, r.body, def);
    }
    if (r.colliders++ == 0) {
        // Back in the world where the transform now says it is.
        Transform& t = o.transform();
        physics_->SetTransform(r.body, t.position().xy(), t.rotation() * kDegToRad);
        physics_->SetScale(r.body, t.lossyScale().xy());
        r.syncedPosition = t.position();
        r.syncedRotation = t.rotation();
        r.syncedScale = t.lossyScale();
        r.syncedVersion = t.version();
        if (r.rigidbody) physics_->SetLinearVelocity(r.body, r.rigidbody->pendingVelocity_);
        physics_->SetEnabled(r.body, true);
    }
}

void World::RemoveCollider(Collider& c) {
    BodyRecord* r = RecordOf(c.gameObject());
    if (r == nullptr || r->body.IsNull()) return;
    if (--r->colliders <= 0) {
        r->colliders = 0;
        // Keep what the collisions made of the velocity for when it comes back.
        if (r->rigidbody) r->rigidbody->pendingVelocity_ = physics_->GetLinearVelocity(r->body);
        physics_->SetEnabled(r->body, false);
    } else if (!c.shape_.IsNull()) {
        // The body stays in the world with its other colliders: this one alone leaves.
        physics_->DestroyShape(c.shape_);
        c.shape_ = {};
    }
}

void World::AttachRigidbody(Rigidbody& rb) {
    BodyRecord* r = RecordOf(rb.gameObject());
    if (r == nullptr || r->body.IsNull() || r->rigidbody == &rb) return;
    r->rigidbody = &rb;
    physics_->SetType(r->body, rb.kind() == BodyKind::Kinematic ? physics::BodyType::Kinematic
                                                                : physics::BodyType::Dynamic);
    physics_->SetGravityScale(r->body, rb.gravityScale());
    physics_->SetLinearVelocity(r->body, rb.pendingVelocity_);
}

void World::RebuildCollider(Collider& c) {
    BodyRecord* r = RecordOf(c.gameObject());
    if (r == nullptr || r->body.IsNull() || c.shape_.IsNull()) return;
    physics_->DestroyShape(c.shape_);
    physics::ShapeDef def;
    def.isTrigger = c.isTrigger_;
    def.layer = c.gameObject().layer();
    def.restitution = c.restitution_;
    def.userData = &c;
    c.shape_ = c.CreateShape(*physics_, r->body, def);
}

void World::SetLayerOfShapes(GameObject& o) {
    for (auto& comp : o.components_) {
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && !c->shape_.IsNull()) {
            physics_->SetLayer(c->shape_, o.layer());
        }
    }
}

namespace {
// Changes whenever the object's transform or one above it changes or is re-parented, so an
// unchanged chain skips the world-space sums.
std::uint64_t ChainStamp(const GameObject& o) {
    std::uint64_t stamp = 0;
    for (const GameObject* g = &o; g != nullptr; g = g->parent())
        stamp = stamp * 1000003u + g->transform().version() + reinterpret_cast<std::uintptr_t>(g);
    return stamp;
}
}  // namespace

void World::PushTransformsToBodies() {
    for (std::uint32_t index : bodySlots_) {
        BodyRecord& r = bodies_[index];
        if (r.colliders == 0) continue;
        GameObject& o = *slots_[index].object;
        Transform& t = o.transform();
        // A moved parent carries its children along, dynamic ones included.
        const std::uint64_t stamp = ChainStamp(o);
        if (stamp == r.syncedChain) continue;
        r.syncedChain = stamp;
        Vec3 p = t.position();
        float rot = t.rotation();
        Vec3 s = t.lossyScale();
        if (!(p == r.syncedPosition) || rot != r.syncedRotation) {
            physics_->SetTransform(r.body, p.xy(), rot * kDegToRad);
            r.syncedPosition = p;
            r.syncedRotation = rot;
        }
        if (!(s == r.syncedScale)) {
            physics_->SetScale(r.body, s.xy());
            r.syncedScale = s;
        }
        r.syncedVersion = t.version();
    }
}

void World::PullBodiesToTransforms() {
    for (std::uint32_t index : bodySlots_) {
        BodyRecord& r = bodies_[index];
        if (r.colliders == 0 || !r.rigidbody || r.rigidbody->kind() != BodyKind::Dynamic) continue;
        Transform& t = slots_[index].object->transform();
        Vec2 p = physics_->GetPosition(r.body);
        Vec3 cur = t.position();
        if (cur.x != p.x || cur.y != p.y) t.SetPosition({p.x, p.y, cur.z});
        // Under a parent the world position comes back through its inverse, a hair off p;
        // remember what the transform reads so that alone is not taken for a move.
        const bool child = slots_[index].object->parent() != nullptr;
        r.syncedPosition = child ? t.position() : Vec3{p.x, p.y, cur.z};
        r.syncedVersion = t.version();
        r.syncedChain = ChainStamp(*slots_[index].object);
    }
}

void World::DeliverPhysicsEvents() {
    auto events = physics_->Events();
    auto colliderOf = [this](physics::ShapeId s) -> Collider* {
        return physics_->IsValid(s) ? static_cast<Collider*>(physics_->GetShapeUserData(s)) : nullptr;
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        const physics::PhysicsEvent ev = events[i];
        Collider* ca = colliderOf(ev.a);
        Collider* cb = colliderOf(ev.b);
        // A collider destroyed or switched off mid-contact is gone by now; the survivor still
        // hears the contact end, with a null collider (a trigger's exit needs both, so no).
        const bool contactEnd = ev.kind == physics::EventKind::ContactEnd;
        if ((ca == nullptr || cb == nullptr) && !(contactEnd && (ca || cb))) continue;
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
                    auto* b = dynamic_cast<Behaviour*>(comp.get());
                    if (b == nullptr) continue;
                    if (r->behaviourCount == BodyRecord::kCachedBehaviours) {
                        r->behavioursOverflow = true;
                        break;
                    }
                    r->behaviours[r->behaviourCount++] = b;
                }
            }
            if (r != nullptr && !r->behavioursOverflow) {
                // A handler may add components; the count check above picks them up next time.
                const int n = r->behaviourCount;
                Behaviour* list[BodyRecord::kCachedBehaviours];
                std::copy(r->behaviours, r->behaviours + n, list);
                for (int k = 0; k < n; ++k) fn(*list[k]);
                return;
            }
            for (std::size_t k = 0; k < o.components_.size(); ++k) {
                if (auto* b = dynamic_cast<Behaviour*>(o.components_[k].get())) fn(*b);
            }
        };
        if (ev.kind == physics::EventKind::TriggerBegin || ev.kind == physics::EventKind::TriggerEnd) {
            const bool begin = ev.kind == physics::EventKind::TriggerBegin;
            each(ca, [&](Behaviour& b) { begin ? b.OnTriggerEnter(*cb) : b.OnTriggerExit(*cb); });
            each(cb, [&](Behaviour& b) { begin ? b.OnTriggerEnter(*ca) : b.OnTriggerExit(*ca); });
            continue;
        }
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
                case physics::EventKind::ContactBegin: b.OnCollisionEnter(c); break;
                case physics::EventKind::ContactStay: b.OnCollisionStay(c); break;
                case physics::EventKind::ContactEnd: b.OnCollisionExit(c); break;
                default: break;
            }
        };
        each(ca, [&](Behaviour& b) { call(b, forA); });
        each(cb, [&](Behaviour& b) { call(b, forB); });
    }
}

std::optional<RaycastHit> World::Raycast(Vec2 origin, Vec2 direction, std::uint32_t layerMask) {
    auto hit = physics_->RayCast(origin, direction, layerMask);
    if (!hit) return std::nullopt;
    RaycastHit r;
    r.collider = static_cast<Collider*>(physics_->GetShapeUserData(hit->shape));
    r.point = hit->point;
    r.normal = hit->normal;
    r.distance = hit->distance;
    return r;
}

std::optional<RaycastHit> World::CircleCast(Vec2 origin, float radius, Vec2 direction,
                                            std::uint32_t layerMask) {
    auto hit = physics_->CircleCast(origin, radius, direction, layerMask);
    if (!hit) return std::nullopt;
    RaycastHit r;
    r.collider = static_cast<Collider*>(physics_->GetShapeUserData(hit->shape));
    r.point = hit->center;
    r.normal = hit->normal;
    r.distance = hit->distance;
    return r;
}

}  // namespace engine
