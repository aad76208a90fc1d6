/*
 * Drives one frame at a time through the World, the registered systems, scene loading and
 * preferences. Frame first sets the clocks in Time, then runs as many fixed steps as the
 * accumulated time allows, then the once-per-frame passes. The accumulator carries the unused
 * remainder to the next frame. Systems are called in the order they were added and are held as
 * plain pointers, so each must be removed before it is destroyed.
 */
#include "engine/core/Engine.h"

#include "engine/core/Input.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <algorithm>

namespace eng {
namespace {
std::vector<EngineSystem*>& Systems()
{
    static std::vector<EngineSystem*> systems;
    return systems;
}
float g_accumulator = 0.0f;

// A system removed during a callback leaves a hole, closed at the end of the frame,
// so that the walk neither skips the next system nor allocates.
bool g_holes = false;

template <class F> void ForSystems(F&& f)
{
    // Indexing and reading the size on each turn keep the walk valid when a callback adds a system
    // and the vector reallocates; the new system is then reached in the same pass.
    for (size_t i = 0; i < Systems().size(); ++i)
        if (EngineSystem* s = Systems()[i])
            f(*s);
}

void CloseHoles()
{
    if (!g_holes)
        return;
    auto& s = Systems();
    s.erase(std::remove(s.begin(), s.end(), nullptr), s.end());
    g_holes = false;
}
} // namespace

void Engine::AddSystem(EngineSystem* system)
{
    if (std::find(Systems().begin(), Systems().end(), system) == Systems().end())
        Systems().push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system)
{
    for (EngineSystem*& s : Systems())
        if (s == system) {
            s = nullptr;
            g_holes = true;
        }
}

void Engine::Frame(float realDeltaSeconds)
{
    World& world = World::Get();
    ++Time::frameCount;
    Time::unscaledDeltaTime = std::max(0.0f, realDeltaSeconds);
    Time::unscaledTime += Time::unscaledDeltaTime;
    Time::realtimeSinceStartup += Time::unscaledDeltaTime;
    // The cap applies before scaling, so a timeScale of 2 can give up to twice MAX_DELTA. A
    // negative scale counts as 0.
    Time::deltaTime = std::min(Time::unscaledDeltaTime, Time::MAX_DELTA) * std::max(0.0f, Time::timeScale);
    Time::time += Time::deltaTime;

    ForSystems([](EngineSystem& s) { s.BeginFrame(); });
    Input::BeginFrame();
    world.RunStartPass();

    g_accumulator += Time::deltaTime;
    const float frameDelta = Time::deltaTime;
    int steps = 0;
    while (Time::fixedDeltaTime > 0.0f && g_accumulator >= Time::fixedDeltaTime && steps < Time::MAX_FIXED_STEPS) {
        Time::inFixedStep = true;
        // Code run inside a step reads the fixed length as deltaTime; the frame's own value is put
        // back after the loop.
        Time::deltaTime = Time::fixedDeltaTime;
        Time::fixedTime += Time::fixedDeltaTime;
        world.FixedUpdate();
        ForSystems([](EngineSystem& s) { s.FixedStep(Time::fixedDeltaTime); });
        Time::inFixedStep = false;
        g_accumulator -= Time::fixedDeltaTime;
        ++steps;
    }
    // At most one step is kept: with a step of 0.02 and 0.5 still owed, 0.02 remains for the next
    // frame.
    if (steps == Time::MAX_FIXED_STEPS) // too far behind: drop the backlog rather than spiral
        g_accumulator = std::min(g_accumulator, Time::fixedDeltaTime);
    Time::deltaTime = frameDelta;

    // Run again so that components added during the fixed steps get their start pass before
    // Update.
    world.RunStartPass();
    world.Update();
    world.routines().ResumeAfterUpdate();
    ForSystems([](EngineSystem& s) { s.Animate(); });
    world.LateUpdate();
    ForSystems([](EngineSystem& s) { s.Render(); });
    world.Overlay();
    ForSystems([](EngineSystem& s) { s.Present(); });
    world.routines().ResumeEndOfFrame();
    world.FlushDestroyed();
    SceneManager::ProcessFrame();
    ForSystems([](EngineSystem& s) { s.EndFrame(); });
    CloseHoles();
    Prefs::CommitIfDirty();
}

void Engine::RunFrames(int n, float frameSeconds)
{
    for (int i = 0; i < n; ++i)
        Frame(frameSeconds);
}

void Engine::ResetAll()
{
    SceneManager::Reset();
    World::Get().Reset();
    UnloadAllTemplates();
    // Flushed after the templates are unloaded, so that anything this queued for destruction goes
    // too. Registered systems stay.
    World::Get().FlushDestroyed();
    Time::Reset();
    Input::Reset();
    g_accumulator = 0.0f;
}

} // namespace eng
