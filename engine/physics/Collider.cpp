/*
 * Keeps a collider's registration in step with its enabled state and answers a collision's object
 * queries. Joining happens in OnEnable, while leaving and shape updates act only when m_slot shows
 * a registration and a world exists.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

Collider::~Collider()
{
    // Normally OnDisable has already left the world; this covers objects torn down
    // without their hooks (process exit).
    if (m_slot >= 0)
        if (PhysicsWorld* w = PhysicsWorld::Get())
            w->RemoveCollider(*this, false);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_isTrigger = trigger; // the world notices at its next sync
}

Rigidbody* Collider::attachedRigidbody() const { return PhysicsWorld::FindAttachedBody(*this); }

void Collider::Reflect(Fields& f)
{
    f.Field("isTrigger", m_isTrigger);
}

void Collider::ShapeChanged()
{
    // Does nothing before registration, so fields can be set or reflected on a collider that is
    // not enabled yet.
    if (m_slot >= 0)
        if (PhysicsWorld* w = PhysicsWorld::Get())
            w->ColliderShapeChanged(*this);
}

void Collider::OnEnable() { PhysicsWorld::Ensure().AddCollider(*this); }

void Collider::OnDisable()
{
    if (m_slot >= 0)
        if (PhysicsWorld* w = PhysicsWorld::Get())
            w->RemoveCollider(*this);
}

GameObject* Collision::gameObject() const
{
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}

Transform* Collision::transform() const
{
    // The body comes first, so for a compound shape this can be a parent of the object that
    // gameObject returns. Both give null once their targets are gone.
    if (Rigidbody* rb = rigidbody.Get())
        return &rb->transform();
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

} // namespace eng
