#pragma once
// SplashGoneDetector: watches the middle of the screen's bottom row after every frame
// and tells its listener once the platform's splash screen has gone (the pixel's red
// is exactly 1).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <functional>

namespace Pz {

class SplashGoneDetector : public eng::Behaviour {
public:
    using SplashScreenHidden = std::function<void()>;

    // Reads the screen pixel at (width / 2, 0) after rendering, as RGBA in 0..1. The
    // renderer installs it; without one (headless) the splash counts as gone.
    static inline std::function<glm::vec4()> readScreenPixel;

    SplashScreenHidden onSplashScreenHidden;
    bool splashScreenHidden = false;
    glm::vec3 m_lastPixel{0.0f}; // the pixel of the last check, in 24-bit RGB precision

    void Start() override;

private:
    eng::Routine CheckSplash();
};

} // namespace Pz
