#include "gameplay/objects/TqParticleHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "gameplay/level/TqCameraView.h"

namespace {

const glm::vec4 GATHER_COLOUR{0.0f, 0.0f, 1.0f, 1.0f}; // opaque blue (0, 0, 255, 255)

} // namespace

const eng::Transform* TqParticleHelper::CoinMarker()
{
    // The scene is searched once a showing, not in every frame of the gathering.
    const TqCameraView* view = m_view.Get();
    if (!view || !view->gameObject().activeInHierarchy()) {
        view = TqCameraView::FindInScene();
        m_view = const_cast<TqCameraView*>(view);
    }
    return view && view->m_coinMarker ? view->m_coinMarker.Get() : nullptr;
}

eng::ParticleSystem* TqParticleHelper::System()
{
    if (!ps)
        ps = GetComponent<eng::ParticleSystem>();
    return ps.Get();
}

void TqParticleHelper::SetMax(int max)
{
    if (eng::ParticleSystem* p = System())
        p->m_main.m_maxParticles = max;
}

const std::vector<eng::Particle>& TqParticleHelper::GetParticles()
{
    // Emptied first, so that without a system the caller gets an empty list and not the particles
    // of an earlier call.
    m_buffer.clear();
    if (eng::ParticleSystem* p = System())
        p->GetParticles(m_buffer);
    return m_buffer;
}

// Each showing of the burst gathers half a second after it began.
void TqParticleHelper::OnEnable()
{
    m_timer = 0.0f;
    m_view = nullptr;
}

void TqParticleHelper::Update()
{
    m_timer += eng::Time::deltaTime;
    if (m_timer < GATHER_TIME)
        return;
    eng::ParticleSystem* p = System();
    if (!p || p->particleCount() == 0)
        return;
    // Found only while there is something to gather.
    const eng::Transform* marker = CoinMarker();
    if (!marker)
        return;
    const glm::vec3 local = glm::vec3(glm::inverse(p->SimulationToWorld()) * glm::vec4(marker->position(), 1.0f));
    p->GetParticles(m_buffer);
    for (eng::Particle& particle : m_buffer) {
        particle.m_position = local;
        particle.m_startColor = GATHER_COLOUR;
    }
    p->m_main.m_emitterVelocityMode = eng::ParticleEmitterVelocityMode::Transform;
    p->SetParticles(m_buffer);
}

void TqParticleHelper::Reflect(eng::Fields& f)
{
    f.Field("ps", ps);
    f.Field("m_timer", m_timer);
}

ENG_REGISTER_COMPONENT(TqParticleHelper)
