// Engine core costs: hook dispatch, routine resumption, Instantiate.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

using namespace eng;

namespace {

// Update does next to nothing, so the dispatch and frame timings show the engine's own cost per
// component. m_next gives Instantiate object references to deal with, and Wait gives the routine
// benchmark something to resume.
class Ticker : public Behaviour {
public:
    int m_ticks = 0;
    float m_speed = 1.0f;
    Ref<Ticker> m_next;
    void Reflect(Fields& f) override
    {
        f.Field("m_speed", m_speed);
        f.Field("m_next", m_next);
    }
    void Update() override { ++m_ticks; }
    // Never finishes: each resumption goes once round the loop and suspends again, so the number
    // of waiting routines stays the same through a run.
    Routine Wait()
    {
        while (true)
            co_await NextFrame();
    }
};

} // namespace

ENG_REGISTER_COMPONENT(Ticker)

// One Update pass over 10,000 components on 1,000 objects.
static void BM_UpdateDispatch10k(benchmark::State& state)
{
    Engine::ResetAll();
    for (int i = 0; i < 1000; ++i) {
        GameObject* go = GameObject::Create("O");
        for (int k = 0; k < 10; ++k)
            go->AddComponent<Ticker>();
    }
    Engine::Frame(1.0f / 60.0f); // Start pass
    for (auto _ : state)
        World::Get().Update();
    // One pass covers 1,000 groups of ten components. The inverted rate is time divided by
    // iterations times 1,000, so a pass of 50 microseconds shows as 50 ns.
    state.counters["ns_per_10_components"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::ResetAll();
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMicrosecond);

// A whole frame (all phases) with 10,000 components.
static void BM_Frame10k(benchmark::State& state)
{
    Engine::ResetAll();
    for (int i = 0; i < 1000; ++i) {
        GameObject* go = GameObject::Create("O");
        for (int k = 0; k < 10; ++k)
            go->AddComponent<Ticker>();
    }
    Engine::Frame(1.0f / 60.0f);
    for (auto _ : state)
        Engine::Frame(1.0f / 60.0f);
    Engine::ResetAll();
}
BENCHMARK(BM_Frame10k)->Unit(benchmark::kMicrosecond);

static void BM_Resume10kRoutines(benchmark::State& state)
{
    Engine::ResetAll();
    auto* t = GameObject::Create("R")->AddComponent<Ticker>();
    for (int i = 0; i < 10000; ++i)
        t->StartCoroutine(t->Wait());
    for (auto _ : state) {
        // Engine::Frame is not called in this loop, so the frame number is moved on by hand before
        // the routines are resumed.
        ++Time::frameCount;
        World::Get().routines().ResumeAfterUpdate();
    }
    Engine::ResetAll();
}
BENCHMARK(BM_Resume10kRoutines)->Unit(benchmark::kMicrosecond);

static void BM_Instantiate100(benchmark::State& state)
{
    Engine::ResetAll();
    GameObject* root = GameObject::Create("Template");
    std::vector<Ticker*> all;
    for (int i = 0; i < 99; ++i) {
        GameObject* go = GameObject::Create("Part" + std::to_string(i), &root->transform());
        all.push_back(go->AddComponent<Ticker>());
    }
    // Chains the 99 parts by 98 references that stay inside the template; the last part's m_next
    // is left unset.
    for (size_t i = 0; i + 1 < all.size(); ++i)
        all[i]->m_next = all[i + 1];
    for (auto _ : state) {
        GameObject* copy = Instantiate(*root);
        benchmark::DoNotOptimize(copy);
        // The copy is destroyed and flushed within the iteration so that the world does not grow;
        // the reported time therefore includes the teardown.
        DestroyImmediate(copy);
        World::Get().FlushDestroyed();
    }
    Engine::ResetAll();
}
BENCHMARK(BM_Instantiate100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
