#pragma once
// ParticleSystem: emits and simulates particles for splashes, dust, bursts, confetti
// and auras. The particles live in one flat array (particles()) that the renderer
// reads; nothing here draws. Simulation is stepped by the FxSystem after Update and its
// routines, with scaled time unless the main module asks for unscaled time, and is
// deterministic for a given seed. The array grows to its high-water mark and is reused,
// so a system in steady state does not allocate.
//
// States: Play starts a stopped system from time 0 (after its start delay) and resumes
// a paused one; a playing one is left alone. Stop ends emission at once (isPlaying
// false, isStopped true) while live particles fly on until they expire, unless the stop
// clears them too. A non-looping system keeps playing after its duration until its
// last particle has died, then stops by itself. Clear removes the particles and leaves
// the state as it is. Play, Stop, Pause and Clear reach child systems by default
// (inactive ones too, so that they are ready when shown); IsAlive with children
// counts only the children that are active.
#include "engine/core/Component.h"
#include "engine/fx/Particle.h"
#include "engine/fx/ParticleModules.h"

#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace eng {

class ParticleSystem final : public Component {
public:
    ParticleMainModule m_main;
    ParticleEmissionModule m_emission;
    ParticleShapeModule m_shape;
    ParticleSizeOverLifetimeModule m_sizeOverLifetime;
    ParticleColorOverLifetimeModule m_colorOverLifetime;
    ParticleDampingModule m_damping;
    ParticleInheritVelocityModule m_inheritVelocity;

    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Has live particles or will emit more.
    bool IsAlive(bool withChildren = true) const;
    bool isPlaying() const { return m_playing && !m_paused; }
    bool isStopped() const { return !m_playing && !m_paused; }
    bool isPaused() const { return m_paused; }
    bool isEmitting() const { return m_playing && !m_paused && m_emitting; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    // Seconds into the current emission cycle.
    float time() const { return m_time; }

    // Emits count particles now, whatever the state (bounded by m_maxParticles).
    void Emit(int count);

    // Copies up to capacity live particles into out; returns how many.
    int GetParticles(Particle* out, int capacity) const;
    // Replaces out's contents with the live particles; returns how many.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles with the first count of in (at most m_maxParticles).
    void SetParticles(const Particle* in, int count);
    void SetParticles(const std::vector<Particle>& in) { SetParticles(in.data(), static_cast<int>(in.size())); }

    // The flat array the renderer reads, in simulation space.
    const std::vector<Particle>& particles() const { return m_particles; }
    // Maps simulation space to the world: the object's matrix for local simulation,
    // identity for world simulation.
    glm::mat4 SimulationToWorld() const;

    // One simulation step of deltaSeconds; the FxSystem calls it every frame.
    void Advance(float deltaSeconds);

private:
    struct Rng {
        uint64_t state = 0x9E3779B97F4A7C15ull;
        void Seed(uint64_t seed) { state = seed ^ 0x5DEECE66Dull; }
        uint32_t Next();
        float Value(); // [0, 1]
        float Range(float a, float b) { return a + (b - a) * Value(); }
        float Range(const glm::vec2& r) { return Range(r.x, r.y); }
    };

    void PlaySelf();
    void StopSelf(ParticleStopBehavior behavior);
    bool AliveSelf() const { return !m_particles.empty() || (m_playing && m_emitting); }
    void Simulate(float dt);
    void RunEmission(float dt);
    void EmitSegment(float from, float to, float dt);
    void EmitBatch(int count);
    void SampleShape(glm::vec3& position, glm::vec3& direction);
    void UpdateLook(Particle& p) const;
    void TrimToMax();
    int MaxParticles() const;

    std::vector<Particle> m_particles;
    Rng m_rng;
    bool m_playing = false;
    bool m_paused = false;
    bool m_emitting = false;
    float m_time = 0.0f;
    float m_delayLeft = 0.0f;
    double m_rateAccumulator = 0.0; // double: a rate times sixty frame steps adds up exactly
    double m_distanceAccumulator = 0.0;
    glm::vec3 m_lastEmitterPos{0.0f};
    glm::vec3 m_emitterVelocity{0.0f};
    bool m_hasEmitterPos = false;
    float m_stepDistance = 0.0f;
};

} // namespace eng
