#pragma once
// AnimationSystem: the frame loop's animation phase. Every enabled Animator and
// Animation on an active object registers itself here (OnEnable / OnDisable), and
// Animate(), which the engine runs after Update and its routines, advances and samples
// each of them in registration order with the frame's scaled delta time (a time scale
// of 0 freezes them) or, when asked, the unscaled one.
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

#include <vector>

namespace eng {

class Animation;
class Animator;

enum class AnimationUpdateMode { Normal = 0, UnscaledTime = 1 };

class AnimationSystem final : public EngineSystem {
public:
    // The engine-wide instance; added to the frame loop on first use.
    static AnimationSystem& Get();

    void Add(Animator& animator);
    void Remove(Animator& animator);
    void Add(Animation& animation);
    void Remove(Animation& animation);
    size_t playerCount() const { return m_animators.size() + m_animations.size(); }

    void Animate() override;

    // The delta time a player with this update mode advances by this frame.
    static float DeltaTime(AnimationUpdateMode mode);

private:
    AnimationSystem() = default;
    std::vector<Handle> m_animators;
    std::vector<Handle> m_animations;
};

} // namespace eng
