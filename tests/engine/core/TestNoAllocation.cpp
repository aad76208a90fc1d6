// A steady-state frame must not touch the heap: counted through the global allocator.
#include "CoreTestSupport.h"

// The replacement allocator below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "engine/core/Time.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace eng;
using namespace coretest;

namespace {

class Waiter : public Behaviour {
public:
    float m_t = 0.0f;
    void Update() override { m_t += Time::deltaTime; }
    Routine Loop()
    {
        while (true) {
            co_await NextFrame();
            co_await WaitForSeconds(0.05f);
        }
    }
};

TEST_F(EngineTest, SteadyStateFramesDoNotAllocate)
{
    for (int i = 0; i < 50; ++i) {
        GameObject* go = GameObject::Create("O", i % 2 ? nullptr : &GameObject::Create("Parent")->transform());
        auto* w = go->AddComponent<Waiter>();
        w->StartCoroutine(w->Loop());
        go->AddComponent<Recorder>();
    }
    Engine::RunFrames(10);
    Calls().reserve(100000);
    g_allocations = 0;
    g_counting = true;
    Engine::RunFrames(60);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

} // namespace
