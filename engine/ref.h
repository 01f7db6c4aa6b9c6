#pragma once
// A reference to an object or one of its components that reads as missing once the
// object's destruction has completed (at the end of the frame it was destroyed in).
#include "engine/object.h"
#include "engine/world.h"

namespace engine {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* target) { Set(target); }   // NOLINT: as easy to take as a pointer
    Ref(T& target) { Set(&target); }  // NOLINT

    void Set(T* target) {
        ptr_ = target;
        id_ = target ? ObjectOf(*target).id() : ObjectId{};
    }

    /// The target, or null once it is gone.
    T* get() const {
        if (ptr_ == nullptr) return nullptr;
        World* w = World::CurrentOrNull();
        if (w == nullptr || w->Resolve(id_) == nullptr) return nullptr;
        return ptr_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return ptr_ == o.ptr_ && id_ == o.id_; }
    bool operator==(const T* p) const { return get() == p; }
    /// The raw pointer even if gone; for identity comparisons only.
    T* unsafe() const { return ptr_; }
    ObjectId id() const { return id_; }

  private:
    static const GameObject& ObjectOf(const T& t) {
        if constexpr (std::is_base_of_v<GameObject, T>) {
            return t;
        } else {
            return t.gameObject();
        }
    }
    T* ptr_ = nullptr;
    ObjectId id_;
};

}  // namespace engine
