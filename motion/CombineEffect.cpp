/*
 * Takes a group of particle systems through a cycle of play, follow, finish and hide. Both Play
 * overloads record where the effect belongs and then share PlaySystems, which gathers if needed,
 * shows the object, tints and starts the systems. Update polls them and calls ResetMe once none
 * plays. m_isPlaying guards the cycle: Play is refused until Stop or ResetMe has cleared it.
 */
#include "motion/CombineEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"

ENG_REGISTER_COMPONENT(CombineEffect)

void CombineEffect::Reflect(eng::Fields& f)
{
    f.Field("m_validate", m_validate);
    f.Field("m_isPlaying", m_isPlaying);
    f.Field("m_particles", m_particles);
    f.Field("m_followObj", m_followObj);
    f.Field("m_offsetPos", m_offsetPos);
    f.Field("m_timer", m_timer);
    f.Field("m_tint", m_tint);
}

// Test and clear in one step, so OnValidate and PlaySystems between them gather once until
// m_validate is set again.
bool CombineEffect::Validate()
{
    if (!m_validate)
        return false;
    m_validate = false;
    return true;
}

void CombineEffect::OnValidate()
{
    if (Validate())
        GatherParticles();
}

void CombineEffect::GatherParticles()
{
    std::vector<eng::ParticleSystem*> found;
    gameObject().GetComponentsInChildren(found, true);
    m_particles.assign(found.begin(), found.end());
    // The stored colours are matched to m_particles by index, so a new list makes them stale;
    // dropping them makes the next tint capture afresh.
    m_authoredColors.clear();
    m_tintApplied = false;
}

void CombineEffect::Play(const glm::vec3& pos, eng::Transform* followObj)
{
    if (m_isPlaying)
        return;
    m_timer = 0.0f;
    m_followObj = followObj;
    m_offsetPos = pos;
    transform().SetPosition(followObj ? followObj->position() + pos : pos);
    PlaySystems();
}

void CombineEffect::Play()
{
    if (m_isPlaying)
        return;
    m_timer = 0.0f;
    m_followObj.Reset();
    m_offsetPos = glm::vec3(0.0f);
    PlaySystems();
}

void CombineEffect::PlaySystems()
{
    // An effect put together in code has never been through the validation pass.
    if (m_particles.empty() && Validate())
        GatherParticles();
    gameObject().SetActive(true);
    m_isPlaying = true;
    // White would multiply every colour by one, so an untinted effect skips the colour capture
    // altogether.
    if (!m_tintApplied && m_tint != glm::vec4(1.0f))
        ApplyTint();
    for (const auto& ps : m_particles)
        if (ps)
            ps->Play();
}

void CombineEffect::Stop(bool reset)
{
    if (!m_isPlaying && !reset)
        return;
    m_isPlaying = false;
    for (const auto& ps : m_particles)
        if (ps)
            ps->Stop(true, eng::ParticleStopBehavior::StopEmittingAndClear);
}

bool CombineEffect::IsAnyParticlePlaying() const
{
    // While the effect is shown, a switched-off part never advances and would hold the
    // effect "playing" for ever; only the parts that run count.
    const bool shown = gameObject().activeInHierarchy();
    for (const auto& ps : m_particles)
        if (ps && ps->isPlaying() && (!shown || ps->gameObject().activeInHierarchy()))
            return true;
    return false;
}

void CombineEffect::ResetMe()
{
    m_followObj.Reset();
    m_isPlaying = false;
    // Stopped as well as cleared: a system left playing while hidden would resume
    // mid-cycle on the next Play, past its bursts, and show nothing.
    for (const auto& ps : m_particles)
        if (ps)
            ps->Stop(true, eng::ParticleStopBehavior::StopEmittingAndClear);
    gameObject().SetActive(false);
    m_timer = -1.0f;
}

void CombineEffect::Update()
{
    if (!IsAnyParticlePlaying()) {
        ResetMe();
        return;
    }
    if (m_followObj)
        transform().SetPosition(m_followObj->position() + m_offsetPos);
    m_timer += eng::Time::deltaTime;
}

void CombineEffect::SetTint(const glm::vec4& tint)
{
    m_tint = tint;
    ApplyTint();
}

void CombineEffect::ApplyTint()
{
    // Captures only when the sizes differ, as after a gather; capturing on each call would take
    // already tinted colours for the authored ones.
    if (m_authoredColors.size() != m_particles.size()) {
        m_authoredColors.assign(m_particles.size(), eng::ParticleColorRange{});
        for (size_t i = 0; i < m_particles.size(); ++i)
            if (m_particles[i])
                m_authoredColors[i] = m_particles[i]->m_main.m_startColor;
    }
    for (size_t i = 0; i < m_particles.size(); ++i) {
        if (!m_particles[i])
            continue;
        eng::ParticleColorRange& colour = m_particles[i]->m_main.m_startColor;
        // Always computed from the stored colour, so tints replace each other: an authored 0.8
        // under tint 0.5 gives 0.4, and a later tint of 1 gives 0.8 again.
        colour.m_min = m_authoredColors[i].m_min * m_tint;
        colour.m_max = m_authoredColors[i].m_max * m_tint;
    }
    m_tintApplied = true;
}
