#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a parent and children, a 2D
// transform and components. Objects live in a World; destroying one completes at the end
// of the frame, after which every Ref to it reads as missing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/math.h"

namespace engine {

class World;
class GameObject;
class Transform;

/// Slot index plus generation; generation 0 is the null id.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const ObjectId&) const = default;
};

/// Anything attached to an object. The engine calls the lifecycle hooks:
/// Awake once, when the object is first active in the hierarchy (at creation for active
/// objects); OnEnable / OnDisable whenever the component becomes (in)active and enabled;
/// OnDestroy when the object's destruction completes, if it was awake.
/// A World torn down destroys every object the same way (children first, OnDisable, then
/// OnDestroy), so clean-up belongs in those hooks, never in a destructor: what a component
/// adds to a list or a service in OnEnable it removes in OnDisable.
class Component {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    World& world() const { return *world_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// Known from construction: the world asks at every switch on or off, so no cast.
    bool isBehaviour() const { return isBehaviour_; }

  protected:
    Component() = default;
    struct BehaviourKind {};
    explicit Component(BehaviourKind) : isBehaviour_(true) {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    World* world_ = nullptr;  // its object's, kept here: behaviours ask at every step
    bool enabled_ = true;
    bool awake_ = false;
    bool live_ = false;  // OnEnable delivered and OnDisable not yet
    bool isBehaviour_ = false;
};

/// Position, rotation about z (degrees) and local scale; world = parent chain.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    Vec3 localPosition() const { return localPosition_; }
    float localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(float degrees) {
        localRotation_ = degrees;
        Touch();
    }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Touch();
    }

    Vec3 position() const;  // world
    void SetPosition(Vec3 world);
    float rotation() const;  // world, degrees
    void SetRotation(float worldDegrees);
    Vec3 lossyScale() const;  // world scale (parent scales multiplied)

    /// World point of a local point, and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* parent() const;
    GameObject& gameObject() const { return *owner_; }
    /// Bumped by every change of this transform (not of its parents).
    std::uint32_t version() const { return version_; }

  private:
    void Touch() { ++version_; }
    GameObject* owner_;
    Vec3 localPosition_;
    float localRotation_ = 0.0f;
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    std::uint32_t version_ = 0;
};

class alignas(64) GameObject {
  public:
    GameObject(World& world, ObjectId id, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    ObjectId id() const { return id_; }
    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    /// Exact, case-sensitive comparison.
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    /// Keeps the world position by default, as a re-parented object should.
    void SetParent(GameObject* parent, bool keepWorldPosition = true);
    const std::vector<GameObject*>& children() const { return children_; }
    /// Grows each time the object joins a parent's children or the roots; both lists keep
    /// their objects in this order.
    std::uint64_t siblingStamp() const { return siblingStamp_; }
    GameObject* FindChild(std::string_view name) const;

    /// True once Destroy was called (the object still exists until the frame ends).
    bool isDestroying() const { return destroying_; }

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            // A final class is matched by its exact type: a failed dynamic_cast costs a walk
            // of the class tree, and a ball asks a brick for its cell at every hit.
            if constexpr (std::is_final_v<T>) {
                const Component& component = *c;  // typeid of a plain reference: no side effects
                if (typeid(component) == typeid(T)) return static_cast<T*>(c.get());
            } else if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }

    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (GameObject* child : children_) {
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class PhysicsBridge;
    friend class World;
    void Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);

    // The id, the transform, the parent and the flags first, on one cache line: the physics
    // reads them for every body at every step.
    ObjectId id_;
    Transform transform_;
    GameObject* parent_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool removed_ = false;  // taken out of the world; freed once the flush is over
    int layer_ = 0;
    World* world_;
    std::uint64_t siblingStamp_ = 0;
    std::string tag_ = "Untagged";  // before the name: a ball compares it at every hit
    std::string name_;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const {
    return object_->transform();
}

}  // namespace engine
