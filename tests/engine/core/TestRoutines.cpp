/*
 * Drives coroutines through whole engine frames and checks when they resume and when they are
 * destroyed. Runner supplies small routines that append to its log, most entries carrying the
 * frame number, so a test can compare order and timing after stepping Engine::Frame. The routine
 * count in World shows whether finished or stopped routines are really gone. The tests depend on
 * StartCoroutine running a routine at once up to its first wait.
 */
#include "CoreTestSupport.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace eng;
using namespace coretest;

namespace {

class Runner : public Behaviour {
public:
    std::vector<std::string> log;
    bool flag = false;

    Routine Frames()
    {
        log.push_back("start@" + std::to_string(Time::frameCount));
        co_await NextFrame();
        log.push_back("next@" + std::to_string(Time::frameCount));
        co_await WaitForEndOfFrame();
        log.push_back("eof@" + std::to_string(Time::frameCount));
    }
    Routine Seconds(float s)
    {
        co_await WaitForSeconds(s);
        log.push_back("scaled@" + std::to_string(Time::frameCount));
    }
    Routine Realtime(float s)
    {
        co_await WaitForSecondsRealtime(s);
        log.push_back("real@" + std::to_string(Time::frameCount));
    }
    Routine Inner()
    {
        log.push_back("inner");
        co_await NextFrame();
        log.push_back("inner done");
    }
    Routine Outer()
    {
        co_await Inner();
        log.push_back("outer after inner");
        // The condition reads flag through this each time it is polled, so a test can release the
        // routine by setting the flag between frames.
        co_await WaitUntil([this] { return flag; });
        log.push_back("until");
    }
    Routine Forever()
    {
        // The loop below never ends, so this destructor runs only when the coroutine's frame is
        // destroyed from outside. It writes through a pointer into Runner, so the frame must go
        // while the log still exists.
        struct Guard {
            std::vector<std::string>* log;
            ~Guard() { log->push_back("frame destroyed"); }
        } guard{&log};
        while (true)
            co_await NextFrame();
    }
};

constexpr float DT = 1.0f / 60.0f;

TEST_F(EngineTest, RoutineRunsToFirstWaitThenResumesAtFrameBoundaries)
{
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    Engine::Frame(DT); // frame 1
    r->StartCoroutine(r->Frames());
    // The first part ran inside StartCoroutine, with no new frame needed.
    EXPECT_EQ(r->log, (std::vector<std::string>{"start@1"}));
    Engine::Frame(DT); // frame 2: after Update, then at its end
    EXPECT_EQ(r->log, (std::vector<std::string>{"start@1", "next@2", "eof@2"}));
    EXPECT_EQ(World::Get().routines().Count(), 0u);
}

TEST_F(EngineTest, WaitForSecondsFollowsTimeScaleAndRealtimeDoesNot)
{
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    r->StartCoroutine(r->Seconds(0.5f));
    r->StartCoroutine(r->Realtime(0.5f));
    Time::timeScale = 0.5f;
    Engine::RunFrames(30, 1.0f / 40.0f); // 0.75 real seconds, 0.375 scaled
    // Of the two waits for half a second, only the realtime one has passed; the scaled one stands
    // at 0.375.
    EXPECT_EQ(r->log.size(), 1u);
    ASSERT_FALSE(r->log.empty());
    // Only the prefix is compared: 20 steps of 1/40 make 0.5, so float rounding can decide on
    // which frame the wait ends.
    EXPECT_EQ(r->log[0].rfind("real@", 0), 0u);
    Time::timeScale = 0.0f;
    Engine::RunFrames(100, DT);
    EXPECT_EQ(r->log.size(), 1u) << "time scale 0 holds scaled waits";
    Time::timeScale = 1.0f;
    // Ten frames of 1/60 add 0.167, which brings the scaled wait to about 0.542. This also shows
    // that the time gathered before the pause was kept.
    Engine::RunFrames(10, DT); // 0.375 + 0.167 scaled seconds
    EXPECT_EQ(r->log.size(), 2u);
}

TEST_F(EngineTest, AwaitingARoutineRunsItFirstAndWaitUntilPolls)
{
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    r->StartCoroutine(r->Outer());
    EXPECT_EQ(r->log, (std::vector<std::string>{"inner"}));
    Engine::Frame(DT);
    // When Inner finishes, Outer goes on within the same frame and does not lose one on the
    // return.
    EXPECT_EQ(r->log, (std::vector<std::string>{"inner", "inner done", "outer after inner"}));
    Engine::RunFrames(5, DT);
    // The condition is false for five frames, so the log keeps its three entries.
    EXPECT_EQ(r->log.size(), 3u);
    r->flag = true;
    Engine::Frame(DT);
    EXPECT_EQ(r->log.back(), "until");
}

TEST_F(EngineTest, RoutinesStopWithTheirObject)
{
    GameObject* go = GameObject::Create("R");
    auto* r = go->AddComponent<Runner>();
    r->StartCoroutine(r->Forever());
    Engine::Frame(DT);
    go->SetActive(false);
    // No frame runs between SetActive and this check, so the routine must be destroyed during the
    // call itself.
    EXPECT_EQ(r->log, (std::vector<std::string>{"frame destroyed"}));
    EXPECT_EQ(World::Get().routines().Count(), 0u);
    // Starting on an inactive object is refused.
    EXPECT_FALSE(r->StartCoroutine(r->Forever()));
    r->log.clear();

    go->SetActive(true);
    r->StartCoroutine(r->Forever());
    Destroy(go);
    // The frame lets the destruction take effect. The test leaves r alone from here on, as it
    // belongs to the destroyed object.
    Engine::Frame(DT);
    EXPECT_EQ(World::Get().routines().Count(), 0u);
}

TEST_F(EngineTest, StopCoroutineStopsOnlyThatRoutine)
{
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    Coroutine a = r->StartCoroutine(r->Forever());
    r->StartCoroutine(r->Forever());
    EXPECT_EQ(World::Get().routines().Count(), 2u);
    // Both routines come from the same method, so only the returned handle can tell them apart.
    r->StopCoroutine(a);
    EXPECT_EQ(World::Get().routines().Count(), 1u);
    r->StopAllCoroutines();
    EXPECT_EQ(World::Get().routines().Count(), 0u);
}

} // namespace
