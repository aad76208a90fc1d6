/*
 * Runs an obstacle made of a rigid body and two alternative caps: it slides in from a random side,
 * takes hits and finally sinks away. MovIn restrains the bodies, and OnMovIn frees them on arrival
 * before telling the level manager. HitCap, PushBottle and ClampBody each set the angular drag of
 * the same body, so the latest call decides how fast its spin fades. MoveOut takes effect once and
 * ends in DestroyAll.
 */
#include "gameplay/objects/TqObstacle.h"

#include "app/PzAudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/level/TqLevelManager.h"

using eng::RigidbodyConstraints;

namespace {

constexpr float ARRIVE_DISTANCE = 0.1f;
constexpr float CAP_IMPULSE = 3.0f;
constexpr float CAP_LIFT = 0.15f;
constexpr float BODY_IMPULSE = 6.0f;
constexpr float HIT_ANGULAR_DRAG = 0.25f;
constexpr float CLAMP_ANGULAR_DRAG = 0.35f;
constexpr float PUSH_ANGULAR_DRAG = 0.05f;
constexpr float SLOW_MAX_ANGULAR_VELOCITY = 1.0f;
// Position x and z frozen: while sliding in it may only settle vertically.
constexpr auto SLIDE_FREEZE = static_cast<RigidbodyConstraints>(10);

// Gives zero for nearly coincident points, where dividing by the length would yield NaN or a
// meaningless direction.
glm::vec3 NormalisedOrZero(const glm::vec3& v)
{
    const float len = glm::length(v);
    return len > 0.00001f ? v / len : glm::vec3(0.0f);
}

// The level manager refreshes the aim targets once the obstacle stands.
void NotifyReady()
{
    if (TqLevelManager* manager = TqLevelManager::I.Get())
        manager->OnReady(nullptr);
}

} // namespace

void TqObstacle::SetKing(bool isKing)
{
    eng::Rigidbody* normal = m_bottleCapRig.Get();
    eng::Rigidbody* king = m_bottleCapKingRig.Get();
    if (normal)
        normal->gameObject().SetActive(!isKing);
    if (king)
        king->gameObject().SetActive(isKing);
    eng::Rigidbody* shown = isKing ? king : normal;
    if (shown && m_aimTarget) {
        // The aim target moves under the visible cap, so it follows that cap from here on.
        m_aimTarget->SetParent(&shown->transform(), false);
        m_aimTarget->SetLocalPosition(glm::vec3(0.0f));
    }
}

// Damps and clears the spin, then turns the body kinematic so that the contact cannot move it.
void TqObstacle::HitCap()
{
    if (!m_bottleBodyRig)
        return;
    eng::Rigidbody& body = *m_bottleBodyRig;
    body.SetAngularDrag(HIT_ANGULAR_DRAG);
    body.SetMaxAngularVelocity(SLOW_MAX_ANGULAR_VELOCITY);
    body.SetAngularVelocity(glm::vec3(0.0f));
    body.SetIsKinematic(true);
}

void TqObstacle::PushCap(const eng::Transform* footTM)
{
    if (!footTM)
        return;
    // The hidden cap is pushed too, so this needs no record of which one SetKing chose.
    for (eng::Rigidbody* cap : {m_bottleCapRig.Get(), m_bottleCapKingRig.Get()}) {
        if (!cap)
            continue;
        const glm::vec3 d = NormalisedOrZero(cap->transform().position() - footTM->position());
        // Detached with its world pose kept, so later movement of the body no longer carries the
        // cap along.
        cap->transform().SetParent(nullptr, true);
        // A foot straight behind along z gives d = (0, 0, 1) and an impulse of (0, 0.45, 3). With
        // d zero only the upward 0.45 remains.
        cap->AddForce(glm::vec3(d.x, d.y + CAP_LIFT, d.z) * CAP_IMPULSE, eng::ForceMode::Impulse);
    }
}

void TqObstacle::PushBottle(const eng::Transform* footTM)
{
    if (!m_bottleBodyRig || !footTM)
        return;
    eng::Rigidbody& body = *m_bottleBodyRig;
    // Lower than the drag HitCap or ClampBody leaves behind (0.25 and 0.35), so the spin fades
    // more slowly after this push.
    body.SetAngularDrag(PUSH_ANGULAR_DRAG);
    body.AddForce(NormalisedOrZero(body.position() - footTM->position()) * BODY_IMPULSE, eng::ForceMode::Impulse);
}

void TqObstacle::ClampBody()
{
    if (!m_bottleBodyRig)
        return;
    eng::Rigidbody& body = *m_bottleBodyRig;
    body.SetAngularDrag(CLAMP_ANGULAR_DRAG);
    body.SetMaxAngularVelocity(SLOW_MAX_ANGULAR_VELOCITY);
    // Reverses the spin instead of stopping it, so the body rocks back while the raised drag wears
    // the motion down.
    body.SetAngularVelocity(-body.angularVelocity());
}

void TqObstacle::ReleaseAnim()
{
    // Hung beside the body with its world pose kept, so the aim point no longer follows a cap.
    if (m_bottleBodyRig && m_aimTarget)
        m_aimTarget->SetParent(m_bottleBodyRig->transform().parent(), true);
}

void TqObstacle::MovIn()
{
    for (eng::Rigidbody* rb : {m_bottleBodyRig.Get(), m_bottleCapRig.Get(), m_bottleCapKingRig.Get()}) {
        if (!rb)
            continue;
        rb->SetConstraints(SLIDE_FREEZE);
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    Pz::PzAudioManager::Play(MOV_IN_SOUND, 1.0f, 0.0f, false);
    gameObject().SetActive(true);
    // A draw of 0.7 starts at +MOV_IN_OFFSET, one of 0.2 at the negative side.
    const float side = eng::Random::Value() - 0.5f >= 0.0f ? MOV_IN_OFFSET : -MOV_IN_OFFSET;
    transform().SetLocalPosition(glm::vec3(side, 0.0f, 0.0f));
    StartCoroutine(OnMovIn());
}

void TqObstacle::MoveOut()
{
    // A second call would start another sinking coroutine, and both would end by destroying the
    // obstacle.
    if (m_isMovOut)
        return;
    m_isMovOut = true;
    for (eng::Collider* c : gameObject().GetComponentsInChildren<eng::Collider>())
        if (c->enabled())
            c->SetEnabled(false);
    // Kinematic, so gravity does not compete with the positions the coroutine sets.
    if (m_bottleBodyRig)
        m_bottleBodyRig->SetIsKinematic(true);
    StartCoroutine(OnMoveOut());
}

void TqObstacle::DestroyAll()
{
    // The king cap may have flown off on its own; it goes too.
    if (m_bottleCapKingRig)
        eng::Destroy(&m_bottleCapKingRig->gameObject());
    eng::Destroy(&gameObject());
}

eng::Routine TqObstacle::OnMovIn()
{
    co_await eng::NextFrame();
    glm::vec3 pos = transform().localPosition();
    // Only x shrinks in this loop, so it relies on MovIn having set y and z to zero; a larger
    // offset there would keep it from ending.
    while (glm::length(pos) > ARRIVE_DISTANCE) {
        // Covers a fixed share of the remaining distance and ignores deltaTime, so the slide's
        // length is counted in frames, not seconds.
        pos.x += (0.0f - pos.x) * MOV_IN_STEP;
        transform().SetLocalPosition(pos);
        co_await eng::NextFrame();
    }
    transform().SetLocalPosition(glm::vec3(0.0f));
    for (eng::Rigidbody* rb : {m_bottleBodyRig.Get(), m_bottleCapRig.Get(), m_bottleCapKingRig.Get()}) {
        if (!rb)
            continue;
        // Lifts the slide's freeze only at the final spot, and clears any speed so the bodies
        // start from rest.
        rb->SetConstraints(RigidbodyConstraints::None);
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    for (eng::Rigidbody* cap : {m_bottleCapRig.Get(), m_bottleCapKingRig.Get()})
        if (cap)
            cap->transform().SetLocalPosition(glm::vec3(0.0f, 0.0f, cap->transform().localPosition().z));
    // Comes last, when the bodies are in place and free again.
    NotifyReady();
}

eng::Routine TqObstacle::OnMoveOut()
{
    co_await eng::NextFrame();
    glm::vec3 pos = transform().localPosition();
    // SINK_DEPTH is compared with local y itself, so it is a height to reach and not a distance to
    // travel.
    while (pos.y > SINK_DEPTH) {
        pos.y -= eng::Time::deltaTime * SINK_SPEED;
        transform().SetLocalPosition(pos);
        co_await eng::NextFrame();
    }
    DestroyAll();
}

void TqObstacle::Reflect(eng::Fields& f)
{
    PzOnValidate::Reflect(f);
    f.Field("m_bottleBodyRig", m_bottleBodyRig);
    f.Field("m_bottleCapRig", m_bottleCapRig);
    f.Field("m_bottleCapKingRig", m_bottleCapKingRig);
    f.Field("m_aimTarget", m_aimTarget);
    f.Field("m_isMovOut", m_isMovOut);
}

ENG_REGISTER_COMPONENT(TqObstacle)
