#pragma once
// What a contact callback receives: the other collider, its body, the contact points
// and the velocity at which the two met. Members are weak references, so a callback
// that destroys either side leaves nothing dangling.
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <array>

namespace eng {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f}; // unit, pointing from the other collider towards this one
    float separation = 0.0f; // negative when the shapes overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

struct Collision {
    static constexpr int MAX_CONTACTS = 4;

    Ref<Collider> collider;       // the other collider
    Ref<Rigidbody> rigidbody;     // the other collider's body; none for a static collider
    glm::vec3 relativeVelocity{0.0f}; // other's velocity minus this side's, at first touch
    glm::vec3 impulse{0.0f};          // total impulse the solver applied, towards this side
    std::array<ContactPoint, MAX_CONTACTS> contacts{};
    int contactCount = 0;

    const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
    // The other side's object and transform (the body's when it has one); nullptr once gone.
    GameObject* gameObject() const;
    Transform* transform() const;
};

} // namespace eng
