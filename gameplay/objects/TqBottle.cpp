#include "gameplay/objects/TqBottle.h"

#include "app/PzAudioManager.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "gameplay/level/TqLevelManager.h"
#include "gameplay/objects/TqBottleBehaviourHideOnIn.h"
#include "gameplay/objects/TqBottleBehaviourInOut.h"
#include "gameplay/objects/TqBottleBehaviourShowOnOut.h"
#include "gameplay/objects/TqBottleBridge.h"
#include "gameplay/objects/TqBottleSkin.h"
#include "gameplay/objects/TqDependBottles.h"
#include "gameplay/objects/TqObjSound.h"
#include "gameplay/objects/TqObjView.h"
#include "gameplay/objects/TqRandomObjView.h"
#include "gameplay/objects/TqSpentBottleSink.h"

using eng::RigidbodyConstraints;

namespace {

constexpr float MIN_DIRECTION = 0.00001f;
constexpr float CAP_IMPULSE = 1.5f;
// The lift is added to a direction of length 1 before normalising, so a level push sends the cap
// up at about 72 to 80 degrees.
constexpr float CAP_LIFT_MIN = 3.0f;
constexpr float CAP_LIFT_MAX = 5.5f;
constexpr float CAP_SPIN_MIN = 180.0f;
constexpr float CAP_SPIN_MAX = 360.0f;
constexpr float FOOT_CAP_IMPULSE = 3.0f;
constexpr float FOOT_BODY_IMPULSE = 6.0f;
// Upright freeze: position x and z and every rotation frozen, position y free.
constexpr auto UPRIGHT_FREEZE = static_cast<RigidbodyConstraints>(122);

// Dividing by a zero length would give NaN and spoil the force, so a near-zero vector becomes
// zero, meaning no push.
glm::vec3 NormalisedOrZero(const glm::vec3& v)
{
    const float len = glm::length(v);
    return len > MIN_DIRECTION ? v / len : glm::vec3(0.0f);
}

void SetKinematic(const eng::Ref<eng::Rigidbody>& rb, bool kinematic)
{
    if (rb)
        rb->SetIsKinematic(kinematic);
}

void SetConstraints(const eng::Ref<eng::Rigidbody>& rb, RigidbodyConstraints c)
{
    if (rb)
        rb->SetConstraints(c);
}

} // namespace

bool TqBottle::Validate()
{
    if (!PzOnValidate::Validate())
        return false;
    m_view = GetComponent<TqObjView>();
    m_randomView = GetComponent<TqRandomObjView>();
    // The list is also a stored field, so gathering again without clearing would add the skins
    // twice.
    m_skins.clear();
    // Skin switchers may sit on hidden objects; they still belong to the bottle.
    for (TqBottleSkin* skin : gameObject().GetComponentsInChildren<TqBottleSkin>(true))
        m_skins.emplace_back(skin);
    return true;
}

void TqBottle::SetUp()
{
    m_isActivate = false;
    m_dependBottles = GetComponent<TqDependBottles>();
    // The cap's place on the body as authored, before physics has touched either.
    m_hasCapRest = m_capRgBody && m_bodyRgBody;
    if (m_hasCapRest)
        m_capRestLocal = m_bodyRgBody->transform().InverseTransformPoint(m_capRgBody->transform().position());
    if (IsBottle()) {
        SetKinematic(m_capRgBody, true);
        SetKinematic(m_bodyRgBody, true);
    }
    UpdateSkin();
    m_shouldPunch = !IsBottle() && m_kState == TqPlayer::PUNCH && eng::Random::Value() <= PUNCH_CHANCE;
}

void TqBottle::OnGameStart()
{
    if (!IsBottle())
        return;
    SetKinematic(m_capRgBody, false);
    SetKinematic(m_bodyRgBody, false);
}

void TqBottle::ActiveCap()
{
    // A repeated call must not restart the sound or the slide; SetUp clears the flag for the next
    // round.
    if (m_isActivate)
        return;
    m_isActivate = true;
    SetKinematic(m_capRgBody, !IsBottle());
    if (TqObjSound* sound = GetComponent<TqObjSound>())
        sound->StartSound();
    MovIn();
}

void TqBottle::Active(bool isLose)
{
    // A bottle is let go here only on a loss; other targets are let go either way.
    if (IsBottle() && !isLose)
        return;
    SetBottleFreeze(false);
    SetKinematic(m_capRgBody, !IsBottle());
    SetKinematic(m_bodyRgBody, false);
    // Must follow SetBottleFreeze(false), which clears a bottle's constraints, so that a heavy
    // body is frozen again.
    FixedBody();
    if (isLose && m_dependBottles && m_dependBottles->m_bridge)
        m_dependBottles->m_bridge->Push();
}

void TqBottle::DeActive()
{
    SetKinematic(m_capRgBody, true);
    SetKinematic(m_bodyRgBody, true);
}

void TqBottle::SetBottleFreeze(bool isFreeze)
{
    if (!IsBottle())
        return;
    // The flag records the request even when the body's own constraints are kept; the cap is then
    // left as it was too.
    m_isBottleFreeze = isFreeze;
    if (isFreeze) {
        // A body that already carries constraints (a static one) keeps them.
        if (m_bodyRgBody && m_bodyRgBody->constraints() != RigidbodyConstraints::None)
            return;
        SetConstraints(m_bodyRgBody, UPRIGHT_FREEZE);
        SetConstraints(m_capRgBody, UPRIGHT_FREEZE);
    } else {
        SetConstraints(m_bodyRgBody, RigidbodyConstraints::None);
        SetConstraints(m_capRgBody, RigidbodyConstraints::None);
    }
}

void TqBottle::HitCap()
{
    if (!m_bodyRgBody)
        return;
    if (!m_heldForHit)
        m_bodyKinematicBeforeHit = m_bodyRgBody->isKinematic();
    m_heldForHit = true;
    m_bodyRgBody->SetIsKinematic(true);
}

void TqBottle::CancelHitCap()
{
    if (!m_heldForHit)
        return;
    m_heldForHit = false;
    SetKinematic(m_bodyRgBody, m_bodyKinematicBeforeHit);
}

bool TqBottle::IsCapSeated() const
{
    if (!m_hasCapRest || !m_capRgBody || !m_bodyRgBody)
        return true;
    const glm::vec3 place = m_bodyRgBody->transform().TransformPoint(m_capRestLocal);
    return glm::distance(place, m_capRgBody->transform().position()) <= CAP_SEATED_DISTANCE;
}

void TqBottle::PushCap(const glm::vec3& dir, float velFactor)
{
    if (!m_capRgBody)
        return;
    eng::Rigidbody& cap = *m_capRgBody;
    cap.SetConstraints(RigidbodyConstraints::None);
    glm::vec3 d = NormalisedOrZero(dir);
    // The lift of at least 3 outweighs a downward part of at most 1, so the vector is never zero
    // when it is normalised.
    d.y += eng::Random::Range(CAP_LIFT_MIN, CAP_LIFT_MAX);
    d = glm::normalize(d);
    cap.transform().SetParent(nullptr, true);
    cap.AddForce(d * CAP_IMPULSE, eng::ForceMode::Impulse);
    cap.SetAngularVelocity(glm::vec3(0.0f, 1.0f, 0.0f) * eng::Random::Range(CAP_SPIN_MIN, CAP_SPIN_MAX));

    // The sideways shove grows with the distance of the stop from the circle's centre;
    // a perfect hit (factor 0) leaves the body standing.
    if (m_takeOutWhenFinish || m_fakeForceRange.y < 1.0f || IsStaticObj() || velFactor <= eng::EPSILON ||
        !m_bodyRgBody)
        return;
    // Dropping y keeps the shove level; a purely vertical dir gives no shove at all.
    const glm::vec3 h = NormalisedOrZero(glm::vec3(dir.x, 0.0f, dir.z));
    eng::Rigidbody& body = *m_bodyRgBody;
    body.SetConstraints(RigidbodyConstraints::None);
    // HitCap may have left the body kinematic, and forces do not move a kinematic body.
    body.SetIsKinematic(false);
    // Blends from x to y: a range of 2 to 6 with factor 0.5 gives 4. A factor above 1 would go
    // beyond y.
    const float f = m_fakeForceRange.x + (m_fakeForceRange.y - m_fakeForceRange.x) * velFactor;
    const glm::vec3 at = m_aimTarget ? m_aimTarget->position() : body.position();
    // Acceleration mode leaves out the mass, so light and heavy bodies get the same push from the
    // same range.
    body.AddForceAtPosition(h * f, at, eng::ForceMode::Acceleration);
}

void TqBottle::PushCap(const eng::Transform* footTM)
{
    if (!m_capRgBody)
        return;
    m_capRgBody->SetConstraints(RigidbodyConstraints::None);
    m_capRgBody->transform().SetParent(nullptr, true);
    m_capRgBody->AddForce(glm::vec3(0.0f, FOOT_CAP_IMPULSE, 0.0f), eng::ForceMode::Impulse);
    (void)footTM; // the cap pops straight up wherever the foot is
}

void TqBottle::PushBottle(const glm::vec3& vel, const glm::vec3& pos, const glm::vec3& up)
{
    if (!m_bodyRgBody)
        return;
    eng::Rigidbody& body = *m_bodyRgBody;
    body.SetConstraints(RigidbodyConstraints::None);
    // Puts the full freeze back on a heavy body after the line above cleared it.
    FixedBody();
    body.SetIsKinematic(false);
    if (IsStaticObj())
        return;
    const glm::vec3 v = vel + up;
    body.AddForce(v, eng::ForceMode::Force);
    // The same force acts twice, once on the body as a whole and once at pos, so the push totals
    // 2v and the second part can also tip the body.
    body.AddForceAtPosition(v, pos, eng::ForceMode::Force);
}

void TqBottle::PushBottle(const eng::Transform* footTM)
{
    if (!m_bodyRgBody || !footTM)
        return;
    eng::Rigidbody& body = *m_bodyRgBody;
    body.SetConstraints(RigidbodyConstraints::None);
    body.SetIsKinematic(IsStaticObj());
    // Points from the foot to the body, so the bottle flies away from the foot; if both are at one
    // spot there is no push.
    const glm::vec3 d = NormalisedOrZero(body.position() - footTM->position());
    body.AddForce(d * FOOT_BODY_IMPULSE, eng::ForceMode::Impulse);
}

void TqBottle::FixedBody()
{
    // IsStaticObj is false without a body, so the pointer is valid inside this branch.
    if (IsStaticObj())
        m_bodyRgBody->SetConstraints(RigidbodyConstraints::FreezeAll);
}

bool TqBottle::IsStaticObj() const { return m_bodyRgBody && m_bodyRgBody->mass() >= STATIC_MASS; }

bool TqBottle::ContainsPoint(const glm::vec3& uiPos) const
{
    if (!m_renderer)
        return false;
    if (!eng::Camera::main())
        return false; // no view, so no screen point lies on anything
    // The box test is three-dimensional, so the screen point is projected onto the target's own
    // depth before it is compared.
    const float z = m_aimTarget ? m_aimTarget->position().z : transform().position().z;
    const glm::vec3 world = TqLevelManager::GetWorldPositionOnPlane(uiPos, z);
    // A local copy, so the margin does not enlarge the renderer's own bounds.
    eng::Bounds bounds = m_renderer->bounds();
    bounds.Expand(CONTAINS_MARGIN);
    return bounds.Contains(world);
}

void TqBottle::OnKick(bool correct)
{
    if (!correct)
        return;
    if (!m_correctSound.empty())
        Pz::PzAudioManager::Play(m_correctSound, 1.0f, 0.0f, false);
    if (!m_impactSound.empty())
        Pz::PzAudioManager::Play(m_impactSound, 1.0f, 0.0f, false);
    // Ends the sound that ActiveCap started; a wrong kick leaves it running.
    if (TqObjSound* sound = GetComponent<TqObjSound>())
        sound->StopSound();
}

void TqBottle::MovIn()
{
    if (TqBottleBehaviourInOut* inOut = GetComponent<TqBottleBehaviourInOut>())
        inOut->MovIn();
    if (TqBottleBehaviourHideOnIn* hide = GetComponent<TqBottleBehaviourHideOnIn>(); hide && hide->m_obj)
        hide->m_obj->SetActive(false);
}

void TqBottle::MovOut()
{
    if (TqBottleBehaviourInOut* inOut = GetComponent<TqBottleBehaviourInOut>()) {
        inOut->MovOut();
        SetBottleFreeze(true);
        // Sliding away, it must not knock into what still stands.
        for (eng::Collider* c : gameObject().GetComponentsInChildren<eng::Collider>())
            if (c->enabled())
                c->SetEnabled(false);
    }
    if (TqBottleBehaviourShowOnOut* show = GetComponent<TqBottleBehaviourShowOnOut>()) {
        show->gameObject().SetActive(false);
        if (show->m_obj)
            show->m_obj->SetActive(true);
    } else if (IsBottle() && m_isRemoved && !GetComponent<TqBottleBehaviourInOut>() &&
               !GetComponent<TqSpentBottleSink>()) {
        // Kicked and done: out of the way of the view (see TqSpentBottleSink).
        gameObject().AddComponent<TqSpentBottleSink>();
    }
}

void TqBottle::UpdateSkin()
{
    const int id = UserData::GetCurrentBottle();
    if (id == m_currSkin)
        return;
    // Stored for other targets too, so the call from Update returns early until the chosen skin
    // changes.
    m_currSkin = id;
    if (!IsBottle())
        return;
    for (const auto& skin : m_skins)
        if (skin)
            skin->SetSkin(id);
}

void TqBottle::Update()
{
    // The character's stand spot follows the cap on the ground plane while the cap sits
    // still on its bottle (a slide-in carries both); a cap that is knocked loose or rocks
    // leaves the spot where the bottle last stood at rest.
    if (m_playerPosMarker && !m_isRemoved && m_capRgBody && IsCapSeated() &&
        glm::length(m_capRgBody->velocity()) < CAP_REST_SPEED) {
        if (eng::Transform* holder = m_playerPosMarker->parent()) {
            const glm::vec3 cap = m_capRgBody->transform().position();
            const glm::vec3 stand(cap.x, 0.0f, cap.z);
            if (m_standVersion == 0 || stand != m_standSet || holder->version() != m_standVersion) {
                holder->SetPosition(stand);
                m_standSet = stand;
                m_standVersion = holder->version();
            }
        }
    }
    UpdateSkin();
}

void TqBottle::Reflect(eng::Fields& f)
{
    // The base lists m_validate; without this call the switch would not be among the fields.
    PzOnValidate::Reflect(f);
    f.Field("m_capRgBody", m_capRgBody);
    f.Field("m_bodyRgBody", m_bodyRgBody);
    f.Field("m_aimTarget", m_aimTarget);
    f.Field("m_kState", m_kState);
    f.Field("m_skins", m_skins);
    f.Field("m_groupID", m_groupID);
    f.Field("m_id", m_id);
    f.Field("m_dependBottles", m_dependBottles);
    f.Field("m_isRemoved", m_isRemoved);
    f.Field("m_playerPosMarker", m_playerPosMarker);
    f.Field("m_view", m_view);
    f.Field("m_randomView", m_randomView);
    f.Field("m_impactSound", m_impactSound);
    f.Field("m_correctSound", m_correctSound);
    f.Field("m_isBottleFreeze", m_isBottleFreeze);
    f.Field("m_renderer", m_renderer);
    f.Field("m_isActivate", m_isActivate);
    f.Field("m_fakeForceRange", m_fakeForceRange);
    f.Field("m_takeOutWhenFinish", m_takeOutWhenFinish);
    f.Field("m_currSkin", m_currSkin);
    f.Field("m_shouldPunch", m_shouldPunch);
}

ENG_REGISTER_COMPONENT(TqBottle)
