// A steady-state frame must not touch the heap: counted through the global allocator.
#include "CoreTestSupport.h"

#include "tests/support/AllocationCounter.h"

#include "engine/core/Time.h"

using testsupport::g_allocations;
using testsupport::g_counting;

using namespace eng;
using namespace coretest;

namespace {

class Waiter : public Behaviour {
public:
    float m_t = 0.0f;
    void Update() override { m_t += Time::deltaTime; }
    Routine Loop()
    {
        // Never finishes, so each coroutine keeps switching between both kinds of wait throughout
        // the measured frames.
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
    // Lets Start run and containers reach their working size before counting begins.
    Engine::RunFrames(10);
    // The recorders keep logging during the measurement. 50 of them with about five hooks over 60
    // frames make some 15000 entries, so the list does not grow, and entries such as
    // \"O.FixedUpdate\" fit the small-string buffer of common standard libraries.
    Calls().reserve(100000);
    g_allocations = 0;
    g_counting = true;
    Engine::RunFrames(60);
    // Counting stops before the check, because the test framework may allocate.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

} // namespace
