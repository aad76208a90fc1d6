#pragma once
// Collider: the shape of an object for contacts and ray casts. Without a Rigidbody on
// the object or above it, a collider is static (it moves only when its transform is
// moved); below a Rigidbody it is part of that body's compound shape. Switching the
// collider off, or its object, takes it out of the physics world.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace eng {

class Rigidbody;
struct ShapeDef;

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);

    // The body this collider belongs to: the nearest live Rigidbody on its object or
    // above it; nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;

    void Reflect(Fields& f) override;
    void OnEnable() final;
    void OnDisable() final;

protected:
    Collider() = default;
    // Tells the physics world that a shape field changed.
    void ShapeChanged();
    bool m_isTrigger = false;

private:
    friend class PhysicsWorld;
    // The shape in the object's local frame, before scaling by the transform.
    virtual void DescribeShape(ShapeDef& out) const = 0;
    int m_slot = -1; // registration in the physics world, -1 when not in it
};

} // namespace eng
