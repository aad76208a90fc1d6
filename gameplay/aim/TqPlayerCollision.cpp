/*
 * Turns the physics callbacks of one limb into strike reports. A trigger whose tag matches is
 * reported as a cap and a solid contact with a rigid body as a body, each through the shared sink
 * when its callback is set and otherwise through the level manager. The two callbacks fall back
 * separately, so a sink with only one of them still sends the other kind to the level.
 */
#include "gameplay/aim/TqPlayerCollision.h"

#include "gameplay/level/TqLevelManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

#include <string>
#include <utility>

namespace {

TqPlayerCollision::ContactSink& Sink()
{
    // A function-local static is built on first use, so the sink can be set during start-up
    // without depending on the order of static initialisation.
    static TqPlayerCollision::ContactSink sink;
    return sink;
}

void MoveToLayer(eng::GameObject& go, const char* name)
{
    const int layer = eng::Layers::NameToLayer(name);
    // An unknown layer name leaves the object on its old layer.
    if (layer < 0) {
        eng::Log::Error(std::string("TqPlayerCollision: no layer named \"") + name + "\" for " + go.Path());
        return;
    }
    go.SetLayer(layer);
}

} // namespace

void TqPlayerCollision::SetContactSink(ContactSink sink) { Sink() = std::move(sink); }

void TqPlayerCollision::EnableCollision() { MoveToLayer(gameObject(), ON_LAYER); }

void TqPlayerCollision::DisableCollision() { MoveToLayer(gameObject(), OFF_LAYER); }

void TqPlayerCollision::Awake()
{
    if (!m_collider)
        m_collider = GetComponent<eng::Collider>();
}

void TqPlayerCollision::OnTriggerEnter(eng::Collider& other)
{
    eng::GameObject& target = other.gameObject();
    if (target.tag().find(TARGET_TAG) != std::string::npos)
        ReportCap(target);
}

void TqPlayerCollision::OnCollisionEnter(const eng::Collision& collision)
{
    // Only bodies can be pushed; a static collider has none to report.
    eng::Rigidbody* body = collision.rigidbody.Get();
    if (!body)
        return;
    // The body's position is the fallback when a collision arrives without contacts.
    glm::vec3 point = body->position();
    if (collision.contactCount > 0)
        point = collision.GetContact(0).point;
    ReportBody(*body, point);
}

void TqPlayerCollision::ReportCap(eng::GameObject& target)
{
    if (Sink().cap) {
        Sink().cap(target);
        return;
    }
    if (TqLevelManager* lm = TqLevelManager::I.Get())
        lm->OnPlayerHitBottleCap(&target);
}

void TqPlayerCollision::ReportBody(eng::Rigidbody& body, const glm::vec3& point)
{
    if (Sink().body) {
        Sink().body(body, point);
        return;
    }
    if (TqLevelManager* lm = TqLevelManager::I.Get())
        lm->OnPlayerHitBottleBody(&body, point);
}

void TqPlayerCollision::Reflect(eng::Fields& f)
{
    f.Field("m_isHand", m_isHand);
    f.Field("m_collider", m_collider);
}

ENG_REGISTER_COMPONENT(TqPlayerCollision)
