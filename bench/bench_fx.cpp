// Particle simulation cost. Goal: stepping 1,000 live particles in under 0.05 ms
// (Release build), with gravity, damping and both over-lifetime modules on.
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"

#include <benchmark/benchmark.h>

namespace {

eng::ParticleSystem* MakeSystem(float lifetime, float rate)
{
    eng::GameObject* go = eng::GameObject::Create("Confetti");
    auto* ps = go->AddComponent<eng::ParticleSystem>();
    ps->m_main.m_maxParticles = 1000;
    ps->m_main.m_startLifetime = {lifetime, lifetime};
    ps->m_main.m_startSpeed = {2.0f, 6.0f};
    ps->m_main.m_gravityModifier = 0.3f;
    ps->m_main.m_simulationSpace = eng::ParticleSimulationSpace::World;
    ps->m_main.m_startColor = {{1, 0.2f, 0.2f, 1}, {0.2f, 0.4f, 1, 1}, true};
    ps->m_emission.m_rateOverTime = rate;
    ps->m_shape.m_shapeType = eng::ParticleShapeType::Sphere;
    ps->m_sizeOverLifetime = {true, {{0, 0.2f}, {0.2f, 1}, {1, 0}}};
    ps->m_colorOverLifetime = {true, {{0, {1, 1, 1, 1}}, {0.7f, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}}};
    ps->m_damping = {true, 0.8f, 0.0f};
    return ps;
}

// 1,000 particles that all live on: the pure update.
void BM_Update1000Particles(benchmark::State& state)
{
    eng::ParticleSystem* ps = MakeSystem(1e9f, 0.0f);
    ps->Emit(1000);
    for (auto _ : state)
        ps->Advance(1.0f / 60.0f);
    benchmark::DoNotOptimize(ps->particles().data());
    state.counters["particles"] = static_cast<double>(ps->particleCount());
    eng::DestroyImmediate(&ps->gameObject());
}
BENCHMARK(BM_Update1000Particles);

// Steady state near the cap: 1 s lifetimes, 1,000 born and 1,000 dying a second.
void BM_SteadyState1000Particles(benchmark::State& state)
{
    eng::ParticleSystem* ps = MakeSystem(1.0f, 1000.0f);
    for (int i = 0; i < 120; ++i)
        ps->Advance(1.0f / 60.0f);
    for (auto _ : state)
        ps->Advance(1.0f / 60.0f);
    benchmark::DoNotOptimize(ps->particles().data());
    state.counters["particles"] = static_cast<double>(ps->particleCount());
    eng::DestroyImmediate(&ps->gameObject());
}
BENCHMARK(BM_SteadyState1000Particles);

} // namespace

BENCHMARK_MAIN();
