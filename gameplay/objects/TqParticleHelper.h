#pragma once
// TqParticleHelper: sizes the diamond burst and, half a second after it was shown,
// gathers its live particles onto the camera's coin marker, from where they fly on.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fx/Particle.h"

#include <vector>

namespace eng {
class ParticleSystem;
class Transform;
} // namespace eng
class TqCameraView;

class TqParticleHelper : public eng::Behaviour {
public:
    static constexpr float GATHER_TIME = 0.5f;

    eng::Ref<eng::ParticleSystem> ps; // found on the object when first needed
    float m_timer = 0.0f;

    void SetMax(int max);
    // The live particles (a copy, valid until the next call).
    const std::vector<eng::Particle>& GetParticles();

    void OnEnable() override;
    void Update() override;
    void Reflect(eng::Fields& f) override;

private:
    eng::ParticleSystem* System();
    const eng::Transform* CoinMarker();
    std::vector<eng::Particle> m_buffer;
    eng::Ref<TqCameraView> m_view; // the camera view whose coin marker the burst gathers on
};
