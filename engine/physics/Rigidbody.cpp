#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

namespace eng {

ENG_REGISTER_COMPONENT(Rigidbody)

namespace {
// The world when this body is in it.
PhysicsWorld* In(int slot) { return slot >= 0 ? PhysicsWorld::Get() : nullptr; }
} // namespace

// Looks the world up without starting one, so destroying a body that never entered a world does
// nothing.
Rigidbody::~Rigidbody()
{
    if (PhysicsWorld* w = In(m_slot))
        w->RemoveBody(*this, false);
}

// Uses Ensure where the other methods use Get: enabling a body is what may bring the world up.
void Rigidbody::OnEnable() { PhysicsWorld::Ensure().AddBody(*this); }

void Rigidbody::OnDisable()
{
    if (PhysicsWorld* w = In(m_slot))
        w->RemoveBody(*this);
}

void Rigidbody::Reflect(Fields& f)
{
    f.Field("mass", m_mass);
    f.Field("drag", m_drag);
    f.Field("angularDrag", m_angularDrag);
    f.Field("useGravity", m_useGravity);
    f.Field("isKinematic", m_isKinematic);
    f.Field("constraints", m_constraints);
    f.Field("maxAngularVelocity", m_maxAngularVelocity);
    if (f.writes())
        ApplyAll();
}

void Rigidbody::ApplyAll()
{
    if (PhysicsWorld* w = In(m_slot)) {
        w->ApplyKinematic(m_slot);
        w->ApplyMass(m_slot);
        w->ApplyGravity(m_slot);
        w->ApplyConstraints(m_slot);
    }
}

void Rigidbody::SetMass(float mass)
{
    // Stored before the call because ApplyMass gets only the slot, not the new mass.
    m_mass = mass;
    if (PhysicsWorld* w = In(m_slot))
        w->ApplyMass(m_slot);
}

void Rigidbody::SetDrag(float drag) { m_drag = drag; }
void Rigidbody::SetAngularDrag(float drag) { m_angularDrag = drag; }

void Rigidbody::SetUseGravity(bool use)
{
    m_useGravity = use;
    if (PhysicsWorld* w = In(m_slot))
        w->ApplyGravity(m_slot);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    // Setting the same value again must not count as a switch: a dynamic body moving at 5 m/s that
    // is set to non-kinematic keeps its speed.
    if (m_isKinematic == kinematic)
        return;
    m_isKinematic = kinematic;
    // Outside the world the stored velocities are cleared here, otherwise the old ones would be
    // handed over when the body enters.
    if (PhysicsWorld* w = In(m_slot))
        w->ApplyKinematic(m_slot);
    else
        m_velocity = m_angularVelocity = glm::vec3(0.0f);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints)
{
    m_constraints = constraints;
    if (PhysicsWorld* w = In(m_slot))
        w->ApplyConstraints(m_slot);
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) { m_maxAngularVelocity = radiansPerSecond; }

glm::vec3 Rigidbody::velocity() const
{
    const PhysicsWorld* w = In(m_slot);
    // The field is not updated while the body is simulated, so it answers only outside the world.
    return w ? w->Velocity(m_slot) : m_velocity;
}

void Rigidbody::SetVelocity(const glm::vec3& v)
{
    if (PhysicsWorld* w = In(m_slot))
        w->SetVelocity(m_slot, v);
    else
        m_velocity = v;
}

glm::vec3 Rigidbody::angularVelocity() const
{
    const PhysicsWorld* w = In(m_slot);
    return w ? w->AngularVelocity(m_slot) : m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w)
{
    if (PhysicsWorld* world = In(m_slot))
        world->SetAngularVelocity(m_slot, w);
    else
        m_angularVelocity = w;
}

glm::vec3 Rigidbody::position() const
{
    glm::vec3 p;
    glm::quat q;
    const PhysicsWorld* w = In(m_slot);
    // p is read only after Pose has returned true; with no world or no pose, the transform answers
    // instead.
    return w && w->Pose(m_slot, p, q) ? p : transform().position();
}

glm::quat Rigidbody::rotation() const
{
    glm::vec3 p;
    glm::quat q;
    const PhysicsWorld* w = In(m_slot);
    return w && w->Pose(m_slot, p, q) ? q : transform().rotation();
}

void Rigidbody::SetPosition(const glm::vec3& p)
{
    // The transform moves in either case. The mark then keeps a registered body's next step from
    // treating a short jump, say 1 m, as motion to sweep.
    transform().SetPosition(p);
    if (PhysicsWorld* w = In(m_slot))
        w->MarkTeleported(m_slot);
}

void Rigidbody::SetRotation(const glm::quat& q)
{
    transform().SetRotation(q);
    if (PhysicsWorld* w = In(m_slot))
        w->MarkTeleported(m_slot);
}

glm::vec3 Rigidbody::worldCenterOfMass() const
{
    const PhysicsWorld* w = In(m_slot);
    // Without a world no centre of mass is at hand, so the object's position stands in for it.
    return w ? w->CenterOfMass(m_slot) : transform().position();
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const
{
    // Linear velocity plus spin times lever arm: moving at (1, 0, 0) and turning at (0, 0, 2), a
    // point 3 m along x from the centre of mass moves at (1, 6, 0).
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode)
{
    if (PhysicsWorld* w = In(m_slot))
        w->AddForce(m_slot, force, mode);
}

void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode)
{
    // Turns the force into world space by rotation alone, so scale has no effect: with a quarter
    // turn about y, local +z pushes along world +x.
    AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode)
{
    if (PhysicsWorld* w = In(m_slot))
        w->AddTorque(m_slot, torque, mode);
}

void Rigidbody::AddRelativeTorque(const glm::vec3& localTorque, ForceMode mode)
{
    AddTorque(rotation() * localTorque, mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode)
{
    if (PhysicsWorld* w = In(m_slot))
        w->AddForceAtPosition(m_slot, force, worldPoint, mode);
}

void Rigidbody::Sleep()
{
    if (PhysicsWorld* w = In(m_slot))
        w->Sleep(m_slot);
}

void Rigidbody::WakeUp()
{
    if (PhysicsWorld* w = In(m_slot))
        w->WakeUp(m_slot);
}

bool Rigidbody::IsSleeping() const
{
    const PhysicsWorld* w = In(m_slot);
    // A body outside the world reports false, the same as one that is awake.
    return w && w->IsSleeping(m_slot);
}

} // namespace eng
