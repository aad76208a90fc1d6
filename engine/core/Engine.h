#pragma once
// The frame loop. One call of Frame() runs, in order:
//   input -> start pass -> fixed steps (FixedUpdate, systems' fixed step: physics and
//   contacts) -> start pass -> Update -> routines -> systems' animate -> LateUpdate ->
//   systems' render -> OnOverlay -> systems' present -> end-of-frame routines ->
//   deferred destruction -> scene activation -> preferences commit.
// Engine layers (physics, animation, audio, rendering, platform) plug in as systems.
#include <vector>

namespace eng {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}           // before input is applied: platform events, audio
    virtual void FixedStep(float /*dt*/) {} // after FixedUpdate
    virtual void Animate() {}              // after Update and its routines
    virtual void Render() {}               // after LateUpdate, before the overlay pass
    virtual void Present() {}              // after the overlay pass
    virtual void EndFrame() {}             // after scene activation
};

class Engine {
public:
    static void AddSystem(EngineSystem* system);
    static void RemoveSystem(EngineSystem* system);

    // Runs one frame that took realDeltaSeconds of wall-clock time.
    static void Frame(float realDeltaSeconds);
    // Runs n frames of a fixed length (tests and headless runs).
    static void RunFrames(int n, float frameSeconds = 1.0f / 60.0f);

    // Back to a clean engine: objects, scenes, routines, time and input (tests).
    static void ResetAll();
};

} // namespace eng
