#pragma once
// FxSystem: steps every enabled ParticleSystem on an active object once a frame, in
// the engine's animation phase (after Update and its routines, after the animators
// registered before it), with the frame's scaled delta time or, per system, the
// unscaled one. Systems register themselves in OnEnable and leave in OnDisable.
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

#include <vector>

namespace eng {

class ParticleSystem;

class FxSystem final : public EngineSystem {
public:
    // The engine-wide instance; added to the frame loop on first use.
    static FxSystem& Get();

    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    size_t systemCount() const { return m_systems.size(); }

    void Animate() override;

private:
    FxSystem() = default;
    std::vector<Handle> m_systems;
    bool m_stepping = false;
};

} // namespace eng
