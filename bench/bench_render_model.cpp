// Costs of the headless render model: building bottle meshes, projecting points, and
// the per-frame gather, cull and sort of a level-sized scene.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilders.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"

#include <benchmark/benchmark.h>

using namespace eng;

namespace {

// The second coordinate climbs from 0 to 1 while the first stays between 0.056 and 0.160, which
// gives a tall, narrow shape once it is lathed.
const std::vector<glm::vec2> CLASSIC = {{0.140f, 0.000f}, {0.156f, 0.012f}, {0.160f, 0.040f}, {0.160f, 0.480f},
                                        {0.156f, 0.540f}, {0.138f, 0.610f}, {0.104f, 0.680f}, {0.074f, 0.740f},
                                        {0.060f, 0.800f}, {0.056f, 0.900f}, {0.058f, 0.945f}, {0.066f, 0.955f},
                                        {0.066f, 0.985f}, {0.058f, 1.000f}};

// range(0) is passed on as the count argument of BuildLathe and range(1) as its last flag. The
// pairs {16, 0} and {16, 1} therefore show what the flag costs, while {16, 0} and {32, 0} show
// what doubling the count costs.
void BM_LatheBottle(benchmark::State& state)
{
    for (auto _ : state) {
        MeshPtr m = BuildLathe(CLASSIC, static_cast<int>(state.range(0)), true, state.range(1) != 0);
        // Using the triangle count gives the mesh a visible purpose, so the compiler cannot drop
        // the build.
        benchmark::DoNotOptimize(m->triangleCount());
    }
}
BENCHMARK(BM_LatheBottle)->Args({16, 0})->Args({16, 1})->Args({32, 0});

void BM_CrownCap(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildCrownCap()->triangleCount());
}
BENCHMARK(BM_CrownCap);

void BM_WorldToScreenPoint(benchmark::State& state)
{
    // The reset before and after keeps objects of one benchmark from turning up in the next.
    Engine::ResetAll();
    GameObject* go = GameObject::Create("Camera");
    go->transform().SetPosition({0, 3, -6});
    go->transform().SetEulerAngles({18, 0, 0});
    Camera* cam = go->AddComponent<Camera>();
    glm::vec3 p(0.1f, 1.0f, 1.5f);
    for (auto _ : state) {
        const glm::vec3 s = cam->WorldToScreenPoint(p);
        benchmark::DoNotOptimize(s);
        // The point drifts a little on each pass, so the projection cannot be computed once and
        // reused.
        p.x += 1e-6f;
    }
    Engine::ResetAll();
}
BENCHMARK(BM_WorldToScreenPoint);

// A level: range(0) bottles (body, liquid, cap) on planks, half of them off screen.
void BM_RenderFrame(benchmark::State& state)
{
    Engine::ResetAll();
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform().SetPosition({0, 3, -6});
    camGo->transform().SetEulerAngles({18, 0, 0});
    camGo->AddComponent<Camera>();
    auto glass = std::make_shared<Material>("glass");
    glass->SetTransparency(Transparency::Transparent);
    auto cap = std::make_shared<Material>("cap");
    // Both meshes and both materials are built once and shared, so a larger n adds objects and not
    // mesh data.
    const MeshPtr body = BuildLathe(CLASSIC, 16, true);
    const MeshPtr crown = BuildCrownCap();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* bottle = GameObject::Create("Bottle");
        // Odd bottles are pushed 40 units along x, in rows of ten. Bottle 13 lands at x = 40 + 0.4
        // * 3 = 41.2 and z = 0.5 * 1 = 0.5.
        bottle->transform().SetPosition({(i % 2 ? 40.0f : 0.0f) + 0.4f * static_cast<float>(i % 10), 0, 0.5f * static_cast<float>(i / 10)});
        bottle->AddComponent<MeshFilter>()->SetSharedMesh(body);
        bottle->AddComponent<MeshRenderer>()->SetSharedMaterial(glass);
        GameObject* c = GameObject::Create("Cap", &bottle->transform());
        // The position is relative to the bottle, and y = 1 matches the last point of the profile.
        c->transform().SetLocalPosition({0, 1, 0});
        c->AddComponent<MeshFilter>()->SetSharedMesh(crown);
        c->AddComponent<MeshRenderer>()->SetSharedMaterial(cap);
    }
    // The scene is complete before the loop starts, so only Render is timed.
    RenderSystem system(std::make_unique<NullRenderBackend>());
    for (auto _ : state) {
        system.Render();
        benchmark::DoNotOptimize(system.stats().draws);
    }
    state.counters["draws"] = system.stats().draws;
    Engine::ResetAll();
}
BENCHMARK(BM_RenderFrame)->Arg(50)->Arg(500);

} // namespace

BENCHMARK_MAIN();
