#include "gameplay/objects/TqSpentBottleSink.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

ENG_REGISTER_COMPONENT(TqSpentBottleSink)

void TqSpentBottleSink::Start()
{
    for (eng::Collider* c : gameObject().GetComponentsInChildren<eng::Collider>())
        c->SetEnabled(false);
    for (eng::Rigidbody* rb : gameObject().GetComponentsInChildren<eng::Rigidbody>())
        rb->SetIsKinematic(true);
    m_startPos = transform().position();
    m_startScale = transform().localScale();
}

void TqSpentBottleSink::Update()
{
    if (done())
        return;
    m_t = std::min(1.0f, m_t + eng::Time::deltaTime / DURATION);
    const float e = m_t * m_t * (3.0f - 2.0f * m_t);
    transform().SetPosition(m_startPos - glm::vec3(0.0f, DEPTH * e, 0.0f));
    transform().SetLocalScale(m_startScale * std::max(0.01f, 1.0f - e));
    if (done())
        for (eng::MeshRenderer* mesh : gameObject().GetComponentsInChildren<eng::MeshRenderer>())
            mesh->SetEnabled(false);
}

void TqSpentBottleSink::Reflect(eng::Fields&) {}
