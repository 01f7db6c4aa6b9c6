#pragma once
// The world: every scene object, the game clock, the physics world, input and the camera.
//
// One frame, in this order (RunFrame):
//   1. the clock advances (scaled delta, clamped);
//   2. input is sampled; user-interface presses and releases are handled;
//   3. behaviours that became live get Start (once);
//   4. fixed physics steps, as many as the accumulated game time asks; each one:
//      Start for behaviours that became live since, FixedUpdate on every behaviour, transforms pushed to bodies, the collision step,
//      bodies written back to transforms, then contact and trigger notifications in the
//      order they happened;
//   5. Update on every behaviour;
//   6. routines waiting for the next frame or for game time resume;
//   7. the frame is drawn (the render hook);
//   8. routines waiting for the end of the drawn frame resume;
//   9. destroyed objects are removed: from here on references to them read as missing.
//  10. saves asked for during the frame (PreferenceStore::FlushAtFrameEnd) commit, once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera.h"
#include "engine/game_time.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics/collision_world.h"
#include "engine/random.h"
#include "engine/routine.h"

namespace engine {

class Behaviour;
class Collider;
class Rigidbody;
class UISystem;

/// A template: builds a fresh object tree with its components and returns its root.
using Prefab = std::function<GameObject&(World&)>;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0.0f;
};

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
    std::size_t routineCount() const;

    // --- engine internals (components and behaviours call these) ---
    void OnComponentAttached(Component& c);
    void OnActivationChanged(GameObject& o, bool nowActive);
    void OnComponentEnabledChanged(Component& c);
    void OnRootChanged(GameObject& o, bool isRoot);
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

private:
    struct Slot {
        std::unique_ptr<GameObject> object;
        std::uint32_t generation = 1;
    };
    struct RoutineEntry {
        Routine::Handle handle;
        Behaviour* owner = nullptr;
        std::uint64_t id = 0;
        long long suspendedFrame = 0;
        std::uint64_t suspendStamp = 0;
        double resumeAt = 0.0;
        bool running = false;
        bool cancelled = false;
    };
    struct BodyRecord {
        physics::BodyId body;
        Rigidbody* rigidbody = nullptr;
        int colliders = 0;
        Vec3 syncedPosition;
        float syncedRotation = 0.0f;
        Vec3 syncedScale;
        std::uint32_t syncedVersion = 0;
        std::uint64_t syncedChain = 0;  // versions of the transform and its parents, last sync
        // The object's behaviours, found once (components are only ever added), so contact
        // delivery does not cast every component of both objects for every event.
        static constexpr int kCachedBehaviours = 6;
        Behaviour* behaviours[kCachedBehaviours] = {};
        std::uint8_t behaviourCount = 0;
        bool behavioursOverflow = false;
        std::uint32_t componentsSeen = 0;
    };

    void Wake(GameObject& root);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void RunStarts();
    void FixedStep();
    void PushTransformsToBodies();
    void PullBodiesToTransforms();
    void DeliverPhysicsEvents();
    void ResumeRoutines(bool endOfFrame);
    void Resume(std::size_t index);
    /// Destroys a routine that is not running; its entry goes at the next compaction.
    void DropRoutine(RoutineEntry& e);
    void FlushDestroyed();
    void DestroyNow(GameObject& o);
    void CompactRoutines();
    BodyRecord* RecordOf(const GameObject& o);
    BodyRecord& EnsureBody(GameObject& o);

    GameTime time_;
    Input input_;
    Camera camera_;
    Random random_;
    std::unique_ptr<physics::CollisionWorld> physics_;
    std::unique_ptr<UISystem> ui_;
    double fixedAccumulator_ = 0.0;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<GameObject*> roots_;
    std::size_t liveObjects_ = 0;
    int building_ = 0;

    std::vector<Behaviour*> behaviours_;
    std::vector<Behaviour*> pendingStarts_;
    std::vector<Behaviour*> startScratch_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<GameObject*> destroyScratch_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // removed in this flush

    std::vector<RoutineEntry> routines_;
    std::uint64_t nextRoutineId_ = 0;
    std::uint64_t phaseStamp_ = 0;
    bool routinesDirty_ = false;

    std::vector<BodyRecord> bodies_;  // by object slot index
    std::vector<std::uint32_t> bodySlots_;  // slots that have a body
    std::vector<std::string> layerNames_;

    World* previous_ = nullptr;
};

}  // namespace engine
