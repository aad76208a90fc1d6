#include "gameplay/aim/TqPlayer.h"

#include "data/TqSkin.h"
#include "gameplay/aim/TqCharacterFade.h"
#include "gameplay/aim/TqPlayerAudio.h"
#include "gameplay/aim/TqPlayerCollision.h"
#include "gameplay/objects/TqBottle.h"
#include "motion/CombineEffect.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"


#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// StateName indexes this table with the State value, so the order must match the enum. CrossFade
// receives these strings, so each one but the last must also be an animator state.
constexpr const char* STATE_NAMES[] = {"IDLE", "KICK", "PUNCH", "LOSE", "WIN", "HURT", "RUN", "PRE_KICK", "MISS", "INVALID"};

// Rounds halves to the even neighbour, independently of the floating-point environment.
int RoundHalfEven(float v)
{
    // Splitting by floor works for negatives too, as the fraction stays in 0..1: 2.5 gives 2, 3.5
    // gives 4 and -0.5 gives 0.
    const float fl = std::floor(v);
    const float frac = v - fl;
    int r = static_cast<int>(fl);
    if (frac > 0.5f || (frac == 0.5f && (r % 2) != 0))
        ++r;
    return r;
}

std::string Numbered(const char* prefix, int n)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%d", prefix, n);
    return buf;
}

void ResetLocal(eng::Transform& t)
{
    t.SetLocalPosition(glm::vec3(0.0f));
    t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalScale(glm::vec3(1.0f));
}

} // namespace

// ---- TqTargetZone ----

float TqTargetZone::GetDeltaDis(int maxCount) const
{
    if (!m_lowestTargetMarker || !m_highestTargetMarker || maxCount <= 0)
        return 0.0f;
    const float lo = m_lowestTargetMarker->position().y;
    const float hi = m_highestTargetMarker->position().y;
    return std::fabs(hi - lo) / static_cast<float>(maxCount);
}

bool TqTargetZone::GetValues(float posY, int maxCount, float& kickLvl, float& offset) const
{
    offset = -1.0f;
    kickLvl = -1.0f;
    const float step = GetDeltaDis(maxCount);
    // A zone without markers or without height has no steps to count: report "below".
    if (!(step > 0.0f) || !std::isfinite(posY))
        return false;
    const float lowest = m_lowestTargetMarker->position().y;
    kickLvl = (posY - lowest) / step;
    // With nine steps of 0.2, a target 1.9 above the lowest marker has level 9.5 and offset (9.5 -
    // 8) * 0.2 = 0.3, which is a jump. At level 8.5 the offset is 0.1, less than a step, so it
    // becomes -1.
    offset = (kickLvl - static_cast<float>(maxCount - 1)) * step;
    if (offset < step)
        offset = -1.0f;
    return kickLvl > 0.0f && kickLvl < static_cast<float>(maxCount);
}

void TqTargetZone::Reflect(eng::Fields& f)
{
    f.Field("m_lowestTargetMarker", m_lowestTargetMarker);
    f.Field("m_highestTargetMarker", m_highestTargetMarker);
}

// ---- TqPlayer ----

const char* TqPlayer::StateName(State s)
{
    const int i = static_cast<int>(s);
    return i >= 0 && i <= static_cast<int>(INVALID) ? STATE_NAMES[i] : "INVALID";
}

std::string TqPlayer::KickStateFor(float posY, float& jump) const
{
    float kickLvl = -1.0f;
    m_footZone.GetValues(posY, KICK_COUNT, kickLvl, jump);
    // Clamped first so that a far-off target cannot overflow the integer.
    const int r = RoundHalfEven(std::clamp(kickLvl, -1.0f, static_cast<float>(KICK_COUNT)));
    // Levels round to the nearest state, unlike the punches: 3.4 gives 3 and KICK_4, 3.5 gives 4
    // and KICK_5, and 20 is clamped to 9, cut to 8 and gives KICK_9.
    const int n = r < 0 ? 1 : std::min(r, KICK_COUNT - 1) + 1;
    return Numbered("KICK_", n);
}

std::string TqPlayer::PunchStateFor(float posY) const
{
    float kickLvl = -1.0f;
    float offset = -1.0f;
    m_handZone.GetValues(posY, PUNCH_COUNT, kickLvl, offset);
    // Truncation makes each punch cover one full step: 0.0 to just below 1 is PUNCH_1 and 4.9 is
    // PUNCH_5. A level of -0.4 becomes -0 and still gives PUNCH_1, while 5, or the -1 of a zone
    // without markers, returns an empty name.
    const float b = std::trunc(std::clamp(kickLvl, -1.0f, static_cast<float>(PUNCH_COUNT)));
    if (b < 0.0f || b > static_cast<float>(PUNCH_COUNT - 1))
        return {};
    return Numbered("PUNCH_", static_cast<int>(b) + 1);
}

void TqPlayer::OnAction(State s, bool perfect, bool strikeKick)
{
    // Trails go off first because StrikeLook only switches one on; a trail left from the last
    // strike would otherwise stay visible.
    ResetTrails();
    if (m_animator && s >= IDLE && s < INVALID) {
        const float fade = (s == HURT || s == IDLE) ? SOFT_FADE : 0.0f;
        m_animator->CrossFade(StateName(s), fade);
    }
    if (s == KICK) {
        PlaySwingSounds();
        StrikeLook(perfect, strikeKick);
        if (m_animator)
            m_animator->SetSpeed(KICK_SPEED);
    } else if (m_animator) {
        // A kick leaves the animator faster than normal, so the other actions put the speed back
        // to 1.
        m_animator->SetSpeed(1.0f);
    }
}

void TqPlayer::PreKick()
{
    if (!m_animator)
        return;
    m_animator->CrossFade(StateName(PRE_KICK), PRE_KICK_FADE);
    m_animator->SetFloat(PRE_KICK_PARAM, eng::Random::Value() > 0.5f ? 0.0f : 1.0f);
}

void TqPlayer::Kick(float posY, bool perfect, bool strikeKick)
{
    // Feet become the active colliders even if hands were chosen for this bottle, which matters
    // when Punch falls back to here.
    OnBottleActive(nullptr);
    ResetTrails();
    float offset = -1.0f;
    const std::string state = KickStateFor(posY, offset);
    if (m_animator) {
        m_animator->CrossFade(state, 0.0f);
        m_animator->SetSpeed(KICK_SPEED + eng::Random::Range(0.0f, KICK_SPEED_SPREAD));
    }
    PlaySwingSounds();
    StrikeLook(perfect, strikeKick);
    // The offset stays -1 unless the target is at least one step above kick level 8; HandleJump2
    // reads the three fields set here from LateUpdate.
    if (offset > 0.0f) {
        m_jumpKickState = state;
        m_kickJump = offset;
        m_isJumping = true;
    }
}

void TqPlayer::Punch(float posY, bool perfect, bool strikeKick)
{
    ResetTrails();
    const std::string state = PunchStateFor(posY);
    // An empty name means no punch reaches this height; returning after Kick keeps the sounds and
    // trail from being started twice.
    if (state.empty()) {
        Kick(posY, perfect, strikeKick);
        return;
    }
    if (m_animator) {
        m_animator->CrossFade(state, 0.0f);
        m_animator->SetSpeed(1.0f);
    }
    PlaySwingSounds();
    StrikeLook(perfect, strikeKick);
}

void TqPlayer::Miss()
{
    if (m_animator)
        m_animator->CrossFade(StateName(MISS), MISS_FADE);
}

void TqPlayer::OnBottleActive(TqBottle* b)
{
    const bool punch = b && b->ShouldPunch();
    eng::Transform* holder = m_targetEffectHolder.Get();
    if (holder) {
        // Detaching first keeps the holder from being left on a limb that is about to be hidden,
        // should no collider of the wanted kind exist.
        holder->SetParent(nullptr, true);
        ResetLocal(*holder);
    }
    for (const eng::Ref<TqPlayerCollision>& c : m_collisions) {
        if (!c)
            continue;
        const bool show = punch == c->m_isHand;
        c->gameObject().SetActive(show);
        if (show && holder) {
            holder->SetParent(&c->transform(), false);
            ResetLocal(*holder);
        }
    }
    // The holder jumped to another limb: that is no swing, so the next step measures
    // from here.
    if (holder) {
        m_kickPointPos = holder->position();
        m_kickDir = glm::vec3(0.0f);
    }
}

glm::vec3 TqPlayer::GetKickDir() const
{
    const float len = glm::length(m_kickDir);
    return len <= KICK_DIR_EPSILON ? glm::vec3(0.0f) : m_kickDir / len;
}

glm::vec3 TqPlayer::GetKickVel() const
{
    // m_kickDir is the distance covered in one physics step, so 0.1 over a step of 0.02 s is a
    // speed of 5.
    const float dt = eng::Time::fixedDeltaTime;
    return dt > 0.0f ? m_kickDir / dt : glm::vec3(0.0f);
}

void TqPlayer::PlayStrikeEffect()
{
    if (m_feverEffect && !m_feverEffect->IsPlaying())
        m_feverEffect->Play();
}

void TqPlayer::StopStrikeEffect()
{
    if (m_feverEffect)
        m_feverEffect->Stop(false);
}

void TqPlayer::SetCollition(bool enable)
{
    for (const eng::Ref<TqPlayerCollision>& c : m_collisions) {
        if (!c)
            continue;
        if (enable)
            c->EnableCollision();
        else
            c->DisableCollision();
    }
}

void TqPlayer::UpdateSkin(int id)
{
    for (const eng::Ref<TqSkin>& s : m_skins)
        if (s)
            s->gameObject().SetActive(s->m_id == id);
    ResetTrails();
}

void TqPlayer::ResetTrails()
{
    if (m_normalTrail)
        m_normalTrail->SetActive(false);
    if (m_perfectTrail)
        m_perfectTrail->SetActive(false);
}

// The state name is taken by value because a coroutine can outlive the caller's string; a
// reference could dangle after the first co_await.
eng::Routine TqPlayer::HandleJump(std::string jumpKickState, float jumpDis)
{
    if (!m_animator)
        co_return;
    const float speed = m_animator->speed();
    m_animator->SetSpeed(1.0f);
    co_await eng::WaitForSeconds(0.05f);
    while (m_animator && m_animator->GetCurrentAnimatorStateInfo(0).IsName(jumpKickState)) {
        const float t = m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
        eng::Transform& body = m_animator->transform();
        glm::vec3 p = body.localPosition();
        if (t <= 0.2f) {
            p.y = std::clamp((t - 0.1f) * 2.0f, 0.0f, 1.0f) * jumpDis;
        } else if (t >= 0.35f) {
            m_animator->SetSpeed(speed);
            p.y = jumpDis * std::clamp(1.0f - (t - 0.35f) * 2.0f, 0.0f, 1.0f);
        }
        body.SetLocalPosition(p);
        co_await eng::NextFrame();
    }
    if (m_animator)
        m_animator->transform().SetLocalPosition(glm::vec3(0.0f));
}

void TqPlayer::HandleJump2()
{
    if (!m_isJumping || !m_animator)
        return;
    const float speed = m_animator->speed();
    // Each call in the first half of the clip halves the excess over normal speed: 1.35 becomes
    // 1.175, then 1.0875. From 0.5 on, the value read above is written back, so the speed stops
    // changing.
    m_animator->SetSpeed((speed + 1.0f) * 0.5f);
    eng::Transform& body = m_animator->transform();
    const eng::AnimatorStateInfo info = m_animator->GetCurrentAnimatorStateInfo(0);
    if (info.IsName(m_jumpKickState)) {
        // Normalised time drives the height: at 0.15 the body is at half of m_kickJump, from 0.2
        // to 0.5 at full height, at 0.675 at half again and from 0.85 back at 0.
        const float t = info.normalizedTime;
        glm::vec3 p = body.localPosition();
        if (t < 0.5f) {
            // Rise between 0.1 and 0.2, then hold at the top. Frames rarely land on 0.2
            // exactly, so the hold takes the full height rather than the last rise value.
            p.y = std::clamp((t - 0.1f) / 0.1f, 0.0f, 1.0f) * m_kickJump;
        } else {
            m_animator->SetSpeed(speed);
            p.y = m_kickJump * std::clamp(1.0f - (t - 0.5f) / 0.35f, 0.0f, 1.0f);
        }
        body.SetLocalPosition(p);
    } else {
        // Another state has taken over, so the body goes back to its origin at once; without this
        // a jump cut short would leave the model in the air.
        body.SetLocalPosition(glm::vec3(0.0f));
        m_isJumping = false;
        m_animator->SetSpeed(speed);
    }
}

void TqPlayer::GatherChildren()
{
    m_skins.clear();
    for (TqSkin* s : gameObject().GetComponentsInChildren<TqSkin>(true))
        m_skins.emplace_back(s);
    m_collisions.clear();
    for (TqPlayerCollision* c : gameObject().GetComponentsInChildren<TqPlayerCollision>(true))
        m_collisions.emplace_back(c);
}

bool TqPlayer::Validate()
{
    if (!PzOnValidate::Validate())
        return false;
    GatherChildren();
    return true;
}

void TqPlayer::Awake()
{
    // Built in code rather than loaded: nothing was gathered yet.
    if (m_skins.empty() && m_collisions.empty())
        GatherChildren();
    if (!m_animator)
        m_animator = GetComponentInChildren<eng::Animator>(true);
    // A zone without markers has no heights: every strike would take the lowest state.
    const auto checkZone = [this](const TqTargetZone& z, const char* field) {
        if (!z.m_lowestTargetMarker || !z.m_highestTargetMarker)
            eng::Log::Warning("TqPlayer on " + gameObject().Path() + ": " + field +
                              " lacks a marker; its strikes all take the lowest height");
    };
    checkZone(m_footZone, "m_footZone");
    checkZone(m_handZone, "m_handZone");
    if (m_targetEffectHolder)
        m_kickPointPos = m_targetEffectHolder->position();

    // The character fades while it stands over the aim (see TqCharacterFade).
    if (!GetComponent<TqCharacterFade>())
        gameObject().AddComponent<TqCharacterFade>();
    m_bodyParts.clear();
    m_bodyMaterial = nullptr;
    if (m_meshRenderer) {
        const eng::MaterialPtr& mat = m_meshRenderer->sharedMaterial();
        m_bodyMaterial = mat.get();
        if (mat) {
            for (eng::Renderer* r : gameObject().GetComponentsInChildren<eng::Renderer>(true))
                if (r != m_meshRenderer.Get() && r->sharedMaterial() == mat)
                    m_bodyParts.emplace_back(r);
        }
    }
}

void TqPlayer::FixedUpdate()
{
    if (!m_targetEffectHolder)
        return;
    const glm::vec3 p = m_targetEffectHolder->position();
    m_kickDir = p - m_kickPointPos;
    m_kickPointPos = p;
}

void TqPlayer::LateUpdate()
{
    HandleJump2();
    FollowBodyMaterial();
}

void TqPlayer::FollowBodyMaterial()
{
    if (!m_meshRenderer)
        return;
    const eng::MaterialPtr& mat = m_meshRenderer->sharedMaterial();
    // m_bodyMaterial is only compared, not dereferenced, so an unchanged frame costs one pointer
    // test.
    if (mat.get() == m_bodyMaterial)
        return;
    m_bodyMaterial = mat.get();
    for (const eng::Ref<eng::Renderer>& r : m_bodyParts)
        if (r)
            r->SetSharedMaterial(mat);
}

void TqPlayer::PlaySwingSounds() { TqPlayerAudio::PlaySwingSounds(); }

void TqPlayer::StrikeLook(bool perfect, bool strikeKick)
{
    // A strike kick shows the perfect trail whatever perfect says, along with the fever effect.
    if (strikeKick) {
        PlayStrikeEffect();
        if (m_perfectTrail)
            m_perfectTrail->SetActive(true);
        return;
    }
    eng::GameObject* trail = perfect ? m_perfectTrail.Get() : m_normalTrail.Get();
    if (trail)
        trail->SetActive(true);
}

void TqPlayer::Reflect(eng::Fields& f)
{
    PzOnValidate::Reflect(f);
    f.Field("m_animator", m_animator);
    f.Field("m_meshRenderer", m_meshRenderer);
    f.Field("m_skins", m_skins);
    f.Field("m_targetPoint", m_targetPoint);
    f.Field("m_normalTrail", m_normalTrail);
    f.Field("m_perfectTrail", m_perfectTrail);
    f.Field("m_collisions", m_collisions);
    f.Field("m_targetEffectHolder", m_targetEffectHolder);
    f.Field("m_footZone", m_footZone);
    f.Field("m_handZone", m_handZone);
    f.Field("m_kickPointPos", m_kickPointPos);
    f.Field("m_kickDir", m_kickDir);
    f.Field("m_feverEffect", m_feverEffect);
    f.Field("m_isJumping", m_isJumping);
    f.Field("m_jumpKickState", m_jumpKickState);
    f.Field("m_kickJump", m_kickJump);
}

ENG_REGISTER_COMPONENT(TqPlayer)
