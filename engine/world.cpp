#include "engine/world.h"

#include <algorithm>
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
      bridge_(*physics_),
      routines_(time_),
      ui_(std::make_unique<UISystem>(*this)),
      previous_(g_current) {
    g_current = this;
    layerNames_.emplace_back("Default");
    slots_.reserve(1024);
    updaters_.reserve(1024);
    fixedUpdaters_.reserve(1024);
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
    routines_.DestroyAll();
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

World* World::CurrentOrNull() {
    return g_current;
}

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
    slot.object =
        std::make_unique<GameObject>(*this, ObjectId{index, slot.generation}, std::move(name));
    GameObject& o = *slot.object;
    ++liveObjects_;
    roots_.push_back(&o);
    o.siblingStamp_ = NextSiblingStamp();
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
        o.siblingStamp_ = NextSiblingStamp();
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
            w.bridge_.DisableBody(o);
            for (GameObject* c : o.children_) Run(w, *c);
        }
    };
    Mark::Run(*this, object);
    pendingDestroy_.push_back(&object);
}

// ---------------------------------------------------------------- lifecycle

void World::OnComponentAttached(Component& c) {
    if (auto* b = AsBehaviour(c)) {
        updaters_.push_back(b);
        fixedUpdaters_.push_back(b);
    }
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
        if (auto* b = AsBehaviour(c); b && !b->started_ && !b->startQueued_) {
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
            if (auto* b = AsBehaviour(c)) StopRoutinesOf(*b);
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

    // The frame's delta is clamped above, so one frame runs at most kMaxDeltaTime x timeScale
    // / fixedDeltaTime steps (and one more for what the last frame left over).
    fixedAccumulator_ += time_.deltaTime;
    while (fixedAccumulator_ >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        // Whatever a step switched on gets its Start before the next step, not at the next
        // frame: how many steps a frame holds must not change what a behaviour sees.
        RunStarts();
        FixedStep();
    }

    CallEach(updaters_, &Behaviour::Update, &Behaviour::updateIsEmpty_);

    routines_.ResumeDue(false);
    if (onRender) onRender();
    routines_.ResumeDue(true);
    FlushDestroyed();
    Prefs().FlushIfAsked();
}

void World::RunFor(float seconds, float frameSeconds) {
    int frames = static_cast<int>(seconds / frameSeconds + 0.5f);
    for (int i = 0; i < frames; ++i) RunFrame(frameSeconds);
}

void World::CallEach(std::vector<Behaviour*>& list, void (Behaviour::*hook)(),
                     bool Behaviour::*isEmpty) {
    bool dropSome = false;
    // By index: a hook may add behaviours, and those that are started run this time too.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b->started_ || !b->live_) continue;
        (b->*hook)();
        dropSome = dropSome || b->*isEmpty;
    }
    if (dropSome)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [isEmpty](const Behaviour* b) { return b->*isEmpty; }),
                   list.end());
}

void World::FixedStep() {
    CallEach(fixedUpdaters_, &Behaviour::FixedUpdate, &Behaviour::fixedUpdateIsEmpty_);
    bridge_.Step(time_.fixedDeltaTime);
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutineFor(Behaviour& owner, Routine routine) {
    if (!owner.gameObject().activeInHierarchy() || owner.gameObject().destroying_) return {};
    return routines_.Start(owner, std::move(routine));
}

void World::StopRoutine(RoutineHandle handle) {
    routines_.Stop(handle);
}
void World::StopRoutinesOf(const Behaviour& owner) {
    routines_.StopAllOf(owner);
}

// ---------------------------------------------------------------- destruction

void World::FlushDestroyed() {
    if (pendingDestroy_.empty()) {
        routines_.Compact();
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
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), removed), updaters_.end());
    fixedUpdaters_.erase(std::remove_if(fixedUpdaters_.begin(), fixedUpdaters_.end(), removed),
                         fixedUpdaters_.end());
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), removed),
                         pendingStarts_.end());
    roots_.erase(std::remove_if(roots_.begin(), roots_.end(),
                                [](const GameObject* o) { return o->removed_; }),
                 roots_.end());
    bridge_.CompactBodies();
    for (std::unique_ptr<GameObject>& dead : graveyard_) {
        freeSlots_.push_back(dead->id_.index);
        dead.reset();
    }
    graveyard_.clear();
    routines_.Compact();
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
        if (auto* b = AsBehaviour(c)) StopRoutinesOf(*b);
    }
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.awake_) c.OnDestroy();
    }
    bridge_.ForgetBody(o);  // its slot leaves the bridge's list at the end of the flush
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

// ---------------------------------------------------------------- physics

physics::BodyId World::BodyOf(const GameObject& o) const {
    return bridge_.BodyOf(o);
}
void World::AddCollider(Collider& c) {
    bridge_.AddCollider(c);
}
void World::RemoveCollider(Collider& c) {
    bridge_.RemoveCollider(c);
}
void World::RebuildCollider(Collider& c) {
    bridge_.RebuildCollider(c);
}
void World::AttachRigidbody(Rigidbody& rb) {
    bridge_.AttachRigidbody(rb);
}
void World::SetLayerOfShapes(GameObject& o) {
    bridge_.SetLayerOfShapes(o);
}

std::optional<RaycastHit> World::Raycast(Vec2 origin, Vec2 direction, std::uint32_t layerMask) {
    return bridge_.Raycast(origin, direction, layerMask);
}

std::optional<RaycastHit> World::CircleCast(Vec2 origin, float radius, Vec2 direction,
                                            std::uint32_t layerMask) {
    return bridge_.CircleCast(origin, radius, direction, layerMask);
}

}  // namespace engine
