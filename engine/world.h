#pragma once
// The world: every scene object, the game clock, the physics world, input and the camera.
//
// One frame, in this order (RunFrame):
//   1. the clock advances (scaled delta, clamped);
//   2. input is sampled; user-interface presses and releases are handled;
//   3. behaviours that became live get Start (once);
//   4. fixed physics steps, as many as the accumulated game time asks; each one:
//      Start for behaviours that became live since, FixedUpdate on every behaviour, transforms
//      pushed to bodies, the collision step, bodies written back to transforms, then contact and
//      trigger notifications in the order they happened;
//   5. Update on every behaviour;
//   6. routines waiting for the next frame or for game time resume;
//   7. the frame is drawn (the render hook);
//   8. routines waiting for the end of the drawn frame resume;
//   9. destroyed objects are removed: from here on references to them read as missing.
//  10. saves asked for during the frame (PreferenceStore::FlushAtFrameEnd) commit, once.
// The routines are run by engine/routine_scheduler.h, the bodies and contacts of step 4 by
// engine/physics_bridge.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera.h"
#include "engine/draw_list.h"
#include "engine/game_time.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics/collision_world.h"
#include "engine/physics_bridge.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/routine_scheduler.h"

namespace engine {

class Behaviour;
class Collider;
class Rigidbody;
class UISystem;

/// A template: builds a fresh object tree with its components and returns its root.
using Prefab = std::function<GameObject&(World&)>;

class World {
  public:
    explicit World(std::uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world whose objects are being run (the latest one created and still alive).
    static World& Current();
    static World* CurrentOrNull();

    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Builds a copy of the template; Awake and OnEnable run once the whole tree exists.
    /// With a parent the copy keeps the template's local placement under it.
    GameObject& Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    /// Completes at the end of the frame; the object keeps working until then, except that
    /// its bodies stop touching anything at once.
    void Destroy(GameObject& object);
    GameObject* Resolve(ObjectId id) const;
    /// First live root-level or nested object with that name, or null.
    GameObject* Find(std::string_view name) const;

    void RunFrame(float unscaledDeltaSeconds);
    /// Runs whole frames of `frameSeconds` until `seconds` of unscaled time have passed.
    void RunFor(float seconds, float frameSeconds = 1.0f / 60.0f);

    GameTime& time() { return time_; }
    const GameTime& time() const { return time_; }
    Input& input() { return input_; }
    Camera& camera() { return camera_; }
    Random& random() { return random_; }
    physics::CollisionWorld& physics() { return *physics_; }
    UISystem& ui() { return *ui_; }
    /// Every live sprite and label in drawing order (engine/draw_list.h).
    DrawList& drawList() { return drawList_; }

    /// Named layers (0..31). Unknown names are defined on first use.
    int Layer(std::string_view name);
    std::uint32_t LayerMask(std::initializer_list<std::string_view> names);
    void SetLayerCollision(std::string_view a, std::string_view b, bool collide);

    std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, std::uint32_t layerMask);
    /// A circle of `radius` swept like a ray; `point` is the circle's centre when it first
    /// touches, `normal` points from the collider toward it.
    std::optional<RaycastHit> CircleCast(Vec2 origin, float radius, Vec2 direction,
                                         std::uint32_t layerMask);

    /// Called in step 7 of the frame (the app draws here; headless runs leave it empty).
    std::function<void()> onRender;
    /// Set by a behaviour that asks the application to quit.
    bool quitRequested = false;

    const std::vector<GameObject*>& roots() const { return roots_; }
    long long frame() const { return time_.frameCount; }
    std::size_t objectCount() const { return liveObjects_; }
    std::size_t routineCount() const { return routines_.count(); }

  private:
    // Engine internals: the components and behaviours below report through these.
    friend class Behaviour;
    friend class Collider;
    friend class Component;
    friend class GameObject;
    friend class Rigidbody;
    void OnComponentAttached(Component& c);
    void OnActivationChanged(GameObject& o, bool nowActive);
    void OnComponentEnabledChanged(Component& c);
    void OnRootChanged(GameObject& o, bool isRoot);
    std::uint64_t NextSiblingStamp() { return ++siblingStamps_; }
    RoutineHandle StartRoutineFor(Behaviour& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Behaviour& owner);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void RebuildCollider(Collider& c);
    physics::BodyId BodyOf(const GameObject& o) const;
    void SetLayerOfShapes(GameObject& o);
    /// A rigid body enabled after the object's colliders: the body takes its kind.
    void AttachRigidbody(Rigidbody& rb);

    struct Slot {
        std::unique_ptr<GameObject> object;
        std::uint32_t generation = 1;
    };
    void Wake(GameObject& root);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void RunStarts();
    void FixedStep();
    void CallEach(std::vector<Behaviour*>& list, void (Behaviour::*hook)(),
                  bool Behaviour::*isEmpty);
    void FlushDestroyed();
    void DestroyNow(GameObject& o);

    GameTime time_;
    Input input_;
    Camera camera_;
    Random random_;
    std::unique_ptr<physics::CollisionWorld> physics_;
    PhysicsBridge bridge_;
    RoutineScheduler routines_;
    std::unique_ptr<UISystem> ui_;
    DrawList drawList_;
    double fixedAccumulator_ = 0.0;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<GameObject*> roots_;
    std::uint64_t siblingStamps_ = 0;
    std::size_t liveObjects_ = 0;
    int building_ = 0;

    // Behaviours whose Update / FixedUpdate the frame calls, in the order they came; one
    // that turns out not to have its own leaves its list (most bricks and balls have none).
    std::vector<Behaviour*> updaters_;
    std::vector<Behaviour*> fixedUpdaters_;
    std::vector<Behaviour*> pendingStarts_;
    std::vector<Behaviour*> startScratch_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<GameObject*> destroyScratch_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // removed in this flush

    std::vector<std::string> layerNames_;

    World* previous_ = nullptr;
};

}  // namespace engine
