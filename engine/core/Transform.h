#pragma once
// Transform: position, rotation and scale of an object relative to its parent, and the
// ordered list of children. World values are computed on demand and cached.
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

#include <vector>

namespace eng {

class Transform : public Component {
public:
    Transform() = default;
    const char* TypeName() const override { return "Transform"; }
    void Reflect(Fields& f) override;

    // Local values.
    const glm::vec3& localPosition() const { return m_localPosition; }
    const glm::quat& localRotation() const { return m_localRotation; }
    const glm::vec3& localScale() const { return m_localScale; }
    glm::vec3 localEulerAngles() const { return QuatToEuler(m_localRotation); }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

    // World values.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 TransformPoint(const glm::vec3& p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1)); }
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const { return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1)); }
    glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const glm::vec3& delta, bool worldSpace = false);
    void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Hierarchy.
    Transform* parent() const { return m_parent; }
    Transform* root() const;
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Moves under a new parent (nullptr: to the root of its scene). With worldPositionStays
    // the world pose is kept; otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // Direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    const std::vector<Transform*>& children() const { return m_children; }

    // Changes when a world value changed; RectTransform, renderers and physics compare it.
    // A value read is a promise that any later move of this transform or of an ancestor
    // changes it: reading brings the world pose up to date, so that moves above are passed
    // down to it (moves stop passing down at a transform whose pose is already stale).
    uint32_t version() const
    {
        if (m_worldDirty)
            (void)localToWorldMatrix();
        return m_version;
    }

    // Counts local position writes to transforms that asked to be counted (layout
    // caches: a write through this interface moves a rectangle lazily).
    static uint64_t countedPositionWrites() { return s_countedPositionWrites; }

protected:
    bool m_countPositionWrites = false;

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();

    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    mutable glm::mat4 m_world{1.0f};
    mutable bool m_worldDirty = true;
    uint32_t m_version = 0;
    static inline uint64_t s_countedPositionWrites = 0;
};

} // namespace eng
