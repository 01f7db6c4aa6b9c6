#pragma once
// What a contact notification carries.
#include "engine/math.h"

namespace engine {

class Collider;
class GameObject;

struct ContactPoint2D {
    Vec2 point;
    Vec2 normal;  // unit length, pointing away from the other collider
};

struct Collision {
    Collider* collider = nullptr;       // the other collider
    GameObject* gameObject = nullptr;   // its object
    Collider* otherCollider = nullptr;  // ours
    ContactPoint2D contacts[2];
    int contactCount = 0;
};

}  // namespace engine
