#include "app/SplashGoneDetector.h"

#include "engine/core/Reflect.h"

#include <cmath>

namespace Pz {
namespace {
// What the 1x1 24-bit RGB read-back keeps of a pixel: 8 bits a channel.
glm::vec3 ToRgb24(const glm::vec4& pixel)
{
    const glm::vec3 c = glm::clamp(glm::vec3(pixel), 0.0f, 1.0f);
    return glm::round(c * 255.0f) / 255.0f;
}
} // namespace

void SplashGoneDetector::Start() { StartCoroutine(CheckSplash()); }

eng::Routine SplashGoneDetector::CheckSplash()
{
    co_await eng::WaitForEndOfFrame();
    m_lastPixel = ToRgb24(readScreenPixel ? readScreenPixel() : glm::vec4(1.0f));
    if (m_lastPixel.r != 1.0f) {
        StartCoroutine(CheckSplash()); // again after the next frame
        co_return;
    }
    splashScreenHidden = true;
    if (onSplashScreenHidden)
        onSplashScreenHidden();
}

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::SplashGoneDetector)
