#pragma once
// Rigidbody: puts its object under physics. Dynamic bodies are moved by gravity, forces
// and contacts, and their pose is written back to the transform after each fixed step;
// kinematic bodies follow their transform every fixed step and push dynamic ones. The
// colliders on the object and below it (down to the next Rigidbody) form its shape.
// Velocities are world-space metres and radians per second.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class Rigidbody final : public Component {
public:
    static constexpr float DEFAULT_MAX_ANGULAR_VELOCITY = 7.0f;
    ~Rigidbody() override;

    float mass() const { return m_mass; }
    // Masses are kept as given (a huge or infinite mass marks an immovable object);
    // the simulation clamps them to a workable range.
    void SetMass(float mass);
    float drag() const { return m_drag; }
    void SetDrag(float drag);
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return m_useGravity; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return m_isKinematic; }
    // Switching keeps the pose; the velocities start again from zero.
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return m_constraints; }
    // Frozen velocity components are zeroed at once.
    void SetConstraints(RigidbodyConstraints constraints);
    float maxAngularVelocity() const { return m_maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    // Clamped to maxAngularVelocity by the next step.
    void SetAngularVelocity(const glm::vec3& w);

    // The body's pose (its object's world position and rotation as the simulation has it).
    glm::vec3 position() const;
    glm::quat rotation() const;
    // Moves the body and its transform at once, without sweeping the way in between
    // (no contacts along the path): a teleport.
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    glm::vec3 worldCenterOfMass() const;
    // Velocity of a world point fixed to the body.
    glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

    // Ignored by kinematic bodies and by bodies outside the world; wakes a sleeping body.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const glm::vec3& localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void Reflect(Fields& f) override;
    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    // Pushes every property to the simulation (after a reflection pass).
    void ApplyAll();

    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    RigidbodyConstraints m_constraints = RigidbodyConstraints::None;
    float m_maxAngularVelocity = DEFAULT_MAX_ANGULAR_VELOCITY;
    // Velocities while the body is outside the world; handed over when it enters.
    glm::vec3 m_velocity{0.0f};
    glm::vec3 m_angularVelocity{0.0f};
    int m_slot = -1;
};

} // namespace eng
