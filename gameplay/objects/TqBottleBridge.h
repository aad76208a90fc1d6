#pragma once
// TqBottleBridge: a plank between bottles; it is held by constraints until pushed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Collider;
class Rigidbody;
class Transform;
} // namespace eng

class TqBottleBridge : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> m_beginMarker;
    eng::Ref<eng::Transform> m_endMarker;
    eng::Ref<eng::Collider> m_collider;
    eng::Ref<eng::Rigidbody> m_rgBody;
    float m_offset = 0.3141247f;

    // Its body loses all constraints.
    void Push();

    void Reflect(eng::Fields& f) override;
};
