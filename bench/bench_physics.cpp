// Physics costs: one fixed step of a level-sized world (40 bodies: 20 bottles with their
// caps on a floor, and the kicking foot), awake and at rest; and a ray cast.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace eng;

namespace {

constexpr float DT = 0.02f;

struct Level {
    std::vector<Rigidbody*> bodies;
    GameObject* foot = nullptr;
};

// 20 bottles in rows of five, each a body with a cap on top: 40 bodies.
Level BuildLevel()
{
    Engine::ResetAll();
    Physics::ResetSettings();
    Level level;
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition(glm::vec3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(glm::vec3(20, 1, 20));
    for (int i = 0; i < 20; ++i) {
        const glm::vec3 at(static_cast<float>(i % 5) * 0.6f - 1.2f, 0.0f, static_cast<float>(i / 5) * 0.6f);
        GameObject* bottle = GameObject::Create("Bottle");
        bottle->transform().SetPosition(at + glm::vec3(0, 0.3f, 0));
        auto* body = bottle->AddComponent<CylinderCollider>();
        body->SetRadius(0.12f);
        body->SetHeight(0.6f);
        Rigidbody* rb = bottle->AddComponent<Rigidbody>();
        rb->SetMass(1.0f);
        level.bodies.push_back(rb);
        GameObject* cap = GameObject::Create("Cap");
        cap->transform().SetPosition(at + glm::vec3(0, 0.64f, 0));
        auto* capShape = cap->AddComponent<CylinderCollider>();
        capShape->SetRadius(0.05f);
        capShape->SetHeight(0.08f);
        Rigidbody* capBody = cap->AddComponent<Rigidbody>();
        capBody->SetMass(0.1f);
        level.bodies.push_back(capBody);
        GameObject* target = GameObject::Create("Target", &cap->transform());
        target->transform().SetLocalPosition(glm::vec3(0.0f));
        auto* trigger = target->AddComponent<SphereCollider>();
        trigger->SetRadius(0.05f);
        trigger->SetIsTrigger(true);
    }
    level.foot = GameObject::Create("Foot");
    level.foot->transform().SetPosition(glm::vec3(-3, 0.4f, 0));
    level.foot->AddComponent<SphereCollider>()->SetRadius(0.06f);
    level.foot->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Physics::Simulate(DT);
    return level;
}

} // namespace

// Every body awake, as right after a kick: the worst case of a level.
static void BM_FixedStep40BodiesAwake(benchmark::State& state)
{
    Level level = BuildLevel();
    for (int i = 0; i < 50; ++i)
        Physics::Simulate(DT); // settle the stacks
    for (auto _ : state) {
        for (Rigidbody* rb : level.bodies)
            rb->WakeUp();
        Physics::Simulate(DT);
    }
    Engine::ResetAll();
}
BENCHMARK(BM_FixedStep40BodiesAwake)->Unit(benchmark::kMicrosecond);

// The usual state between kicks: everything asleep, the foot moving about.
static void BM_FixedStep40BodiesResting(benchmark::State& state)
{
    Level level = BuildLevel();
    for (int i = 0; i < 200; ++i)
        Physics::Simulate(DT);
    float x = -3.0f;
    for (auto _ : state) {
        x = x > -2.0f ? -3.0f : x + 0.01f;
        level.foot->transform().SetPosition(glm::vec3(x, 0.4f, 0));
        Physics::Simulate(DT);
    }
    Engine::ResetAll();
}
BENCHMARK(BM_FixedStep40BodiesResting)->Unit(benchmark::kMicrosecond);

// The foot sweeps through a row of caps at 20 m/s (substeps and sweeps), then returns.
static void BM_FixedStepKick(benchmark::State& state)
{
    Level level = BuildLevel();
    for (int i = 0; i < 200; ++i)
        Physics::Simulate(DT);
    bool out = true;
    for (auto _ : state) {
        level.foot->transform().SetPosition(glm::vec3(out ? -1.0f : -1.4f, 0.64f, 0));
        out = !out;
        Physics::Simulate(DT);
    }
    Engine::ResetAll();
}
BENCHMARK(BM_FixedStepKick)->Unit(benchmark::kMicrosecond);

static void BM_Raycast(benchmark::State& state)
{
    BuildLevel();
    RaycastHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::Raycast(Ray(glm::vec3(0, 0.3f, -5), glm::vec3(0, 0, 1)), hit));
    Engine::ResetAll();
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
