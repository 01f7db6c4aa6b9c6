/*
 * Passes changes of a scene object through its hierarchy and on to its World. Transforms store
 * local values alone, and world values are worked out at each call by climbing the parents, so
 * moving a parent touches no child. Activity runs the other way: RefreshActive pushes it down and
 * caches it in activeInHierarchy_. SetParent deals with both, which makes the order of its steps
 * matter.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace engine {

namespace {
Vec2 Rotate(Vec2 v, float degrees) {
    float r = degrees * kDegToRad;
    float c = std::cos(r);
    float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// ---- Component ----

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ != nullptr && object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_ != nullptr) object_->world().OnComponentEnabledChanged(*this);
}

// ---- Transform ----

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

// Scales, rotates, then shifts, and hands the result to the parent. With scale 2, rotation 90 and
// position (5, 0), local (1, 0) becomes (2, 0), (0, 2), then (5, 2).
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 s = localScale_;
    Vec2 scaled{local.x * s.x, local.y * s.y};
    Vec2 r = Rotate(scaled, localRotation_);
    Vec3 p{r.x + localPosition_.x, r.y + localPosition_.y, local.z * s.z + localPosition_.z};
    const Transform* par = parent();
    return par ? par->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order, so the outermost ancestor is undone first.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Transform* par = parent();
    Vec3 p = par ? par->InverseTransformPoint(world) : world;
    Vec2 d{p.x - localPosition_.x, p.y - localPosition_.y};
    Vec2 r = Rotate(d, -localRotation_);
    // A zero scale has flattened that axis and cannot be undone; 0 stands in for an infinity or
    // NaN.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y),
            safeDiv(p.z - localPosition_.z, localScale_.z)};
}

Vec3 Transform::position() const {
    const Transform* par = parent();
    return par ? par->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
    const Transform* par = parent();
    SetLocalPosition(par ? par->InverseTransformPoint(world) : world);
}

float Transform::rotation() const {
    const Transform* par = parent();
    return par ? par->rotation() + localRotation_ : localRotation_;
}

void Transform::SetRotation(float worldDegrees) {
    const Transform* par = parent();
    SetLocalRotation(par ? worldDegrees - par->rotation() : worldDegrees);
}

Vec3 Transform::lossyScale() const {
    const Transform* par = parent();
    return par ? par->lossyScale().Scaled(localScale_) : localScale_;
}

// ---- GameObject ----

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : id_(id), transform_(*this), world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    layer_ = layer;
    world_->SetLayerOfShapes(*this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    c->world_ = world_;
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->OnComponentAttached(ref);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // The subtree depends on its ancestors through this one value, so if it holds, nothing below
    // needs a change.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    world_->OnActivationChanged(*this, now);
    // Indexed, so the loop stays valid if children_ grows while the world reacts.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(now);
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
    if (parent == parent_) return;
    // Read while parent_ is still the old one, since both climb the parent chain. Scale is not
    // kept: the local one stays, so the world size may change.
    Vec3 worldPos = transform_.position();
    float worldRot = transform_.rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else {
        world_->OnRootChanged(*this, false);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        siblingStamp_ = world_->NextSiblingStamp();
    } else {
        world_->OnRootChanged(*this, true);
    }
    world_->drawList_.Moved(*this);
    if (keepWorldPosition) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
    }
    // Comes last, so what reacts to the activation finds the new parent and pose.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Depth first: a match deep under the first child wins over a direct second child. The object's
// own name is not tested.
GameObject* GameObject::FindChild(std::string_view name) const {
    for (GameObject* c : children_) {
        if (c->name_ == name) return c;
        if (GameObject* deeper = c->FindChild(name)) return deeper;
    }
    return nullptr;
}

}  // namespace engine
