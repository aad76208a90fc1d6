#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

ENG_REGISTER_COMPONENT(Transform)

void Transform::Reflect(Fields& f)
{
    f.Field("position", m_localPosition);
    f.Field("rotation", m_localRotation);
    f.Field("scale", m_localScale);
    if (f.writes())
        MarkDirty();
}

void Transform::MarkDirty()
{
    // Counts every call, even when the node is already dirty.
    ++m_version;
    if (m_worldDirty)
        return; // descendants are already dirty
    m_worldDirty = true;
    for (Transform* child : m_children)
        child->MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p)
{
    m_localPosition = p;
    m_worldDirty = false;
    MarkDirty();
    if (m_countPositionWrites)
        ++s_countedPositionWrites;
}
void Transform::SetLocalRotation(const glm::quat& q) { m_localRotation = glm::normalize(q); m_worldDirty = false; MarkDirty(); }
void Transform::SetLocalScale(const glm::vec3& s) { m_localScale = s; m_worldDirty = false; MarkDirty(); }

const glm::mat4& Transform::localToWorldMatrix() const
{
    // Applies scale, then rotation, then translation. Reading the parent through its own accessor
    // cleans all ancestors first, so a clean node never has a dirty ancestor; the early return in
    // MarkDirty depends on that.
    if (m_worldDirty) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                          glm::scale(glm::mat4(1.0f), m_localScale);
        m_world = m_parent ? m_parent->localToWorldMatrix() * local : local;
        m_worldDirty = false;
    }
    return m_world;
}

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

glm::quat Transform::rotation() const
{
    // Multiplies the quaternions up the chain instead of extracting a rotation from the matrix,
    // where scale would distort it. Each ancestor goes on the left because it applies after its
    // child.
    glm::quat q = m_localRotation;
    for (const Transform* p = m_parent; p; p = p->m_parent)
        q = p->m_localRotation * q;
    return q;
}

// Multiplies scales axis by axis and ignores rotations, so it is only approximate when a rotated
// node sits under a non-uniformly scaled one.
glm::vec3 Transform::lossyScale() const
{
    glm::vec3 s = m_localScale;
    for (const Transform* p = m_parent; p; p = p->m_parent)
        s *= p->m_localScale;
    return s;
}

void Transform::SetPosition(const glm::vec3& p)
{
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const glm::quat& q)
{
    SetLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q)
{
    SetPosition(p);
    SetRotation(q);
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace)
{
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace)
{
    const glm::quat r = EulerToQuat(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (worldSpace)
        SetRotation(r * rotation());
    else
        SetLocalRotation(m_localRotation * r);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp)
{
    const glm::vec3 d = target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation is kept.
    if (glm::dot(d, d) > 1e-12f)
        SetRotation(LookRotation(d, worldUp));
}

Transform* Transform::root() const
{
    const Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds: " + std::to_string(index) + " of '" + gameObject().name() + "'");
        return nullptr;
    }
    return m_children[static_cast<size_t>(index)];
}


// Position in the parent's child list or, for a root, among the scene's roots; 0 for a root
// without a scene.
int Transform::GetSiblingIndex() const
{
    if (m_parent) {
        auto it = std::find(m_parent->m_children.begin(), m_parent->m_children.end(), this);
        return static_cast<int>(it - m_parent->m_children.begin());
    }
    if (Scene* s = gameObject().scene()) {
        const auto& roots = s->GetRootGameObjects();
        auto it = std::find(roots.begin(), roots.end(), &gameObject());
        return static_cast<int>(it - roots.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index)
{
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end())
            return;
        list.erase(it);
        // The index counts after removal: moving A to 1 in [A, B, C] leaves [B, C], then gives [B,
        // A, C]. Negative values go first and oversized ones last, which SetAsLastSibling relies
        // on.
        const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
    };
    if (m_parent)
        move(m_parent->m_children, this);
    else if (Scene* s = gameObject().scene())
        move(s->m_roots, &gameObject());
    World::Get().MarkOrderDirty();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as a child of itself, so the check in SetParent also refuses making an object
// its own parent.
bool Transform::IsChildOf(const Transform* ancestor) const
{
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == ancestor)
            return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays)
{
    if (newParent == m_parent)
        return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("cannot parent '" + gameObject().name() + "' under its own child '" + newParent->gameObject().name() + "'");
        return;
    }
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    GameObject& go = gameObject();
    World& world = World::Get();
    const bool wasActive = go.activeInHierarchy();
    const bool wasLive = world.IsLive(go);
    if (wasLive)
        world.LeaveOrder(go); // and joins it again where it lands, below

    if (m_parent) {
        auto& list = m_parent->m_children;
        list.erase(std::find(list.begin(), list.end(), this));
    } else if (Scene* s = go.scene()) {
        auto& list = s->m_roots;
        list.erase(std::remove(list.begin(), list.end(), &go), list.end());
    }
    m_parent = newParent;
    Scene* targetScene = newParent ? newParent->gameObject().scene() : go.scene();
    if (newParent)
        newParent->m_children.push_back(this);
    else if (targetScene)
        targetScene->m_roots.push_back(&go);
    if (targetScene != go.scene())
        world.MoveToScene(go, targetScene);

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 parentScale = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        SetLocalScale(glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0.0f,
                                parentScale.y != 0 ? worldScale.y / parentScale.y : 0.0f,
                                parentScale.z != 0 ? worldScale.z / parentScale.z : 0.0f));
    } else {
        m_worldDirty = false;
        MarkDirty();
    }

    go.UpdateActiveInHierarchy();
    const bool isLive = world.IsLive(go);
    if (isLive && go.activeInHierarchy())
        world.OnActivated(go);
    else
        world.MarkStructureChanged();
    if (isLive && go.activeInHierarchy() && (!wasActive || !wasLive))
        world.OnBecameActive(go);
    else if (wasLive && wasActive && (!go.activeInHierarchy() || !isLive))
        world.OnBecameInactive(go);
}

// Follows one name per level: "a/b" takes the first child named "a", then its first child named
// "b". An empty path returns this transform, and a missing name gives null.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->m_children)
            if (child->gameObject().name() == part) {
                next = child;
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

} // namespace eng
