#include "motion/PzMath.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace Pz::Math {
namespace {

constexpr float TINY_LENGTH = 0.00001f;
// The wobbles divide by the frame delta; a paused frame (time scale 0) would make that
// infinity times zero, so it counts as a very short frame: the move or scale completes
// at once instead of turning into NaN.
constexpr float MIN_DELTA_TIME = 0.0001f;
constexpr float BACK_AWAY_TIME = 0.1f; // moving out, the time spent backing away and the time to regain speed
constexpr float SCALE_DOWN = 0.7f;     // ScaleHandler's low scale

float FrameDelta() { return std::max(eng::Time::deltaTime, MIN_DELTA_TIME); }

// Zero instead of NaN for a vector too short to have a direction.
glm::vec3 SafeNormalize(const glm::vec3& v)
{
    const float len = glm::length(v);
    return len > TINY_LENGTH ? v / len : glm::vec3(0.0f);
}

// A decaying sine: u runs from its start value down to 0, which ends the wobble exactly.
float Wobble(float u, float cycles) { return u * std::sin((1.0f - 0.5f * u) * PI * cycles); }

} // namespace

float SmoothStep(float t)
{
    t = eng::Clamp01(t);
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

float SmoothStepFast(float t)
{
    t = eng::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

float SmoothIn(float t) { return SmoothStep(t); }
float SmoothOut(float t) { return SmoothStep(1.0f - t); }

float SmoothInOutFactor(float fTime, float fStartIn, float fInDelta, float fStartOut, float fOutDelta)
{
    // The early returns also keep both divisions away from a zero-length ramp.
    if (fTime <= fStartIn || fTime >= fStartOut + fOutDelta)
        return 0.0f;
    float r = 1.0f;
    if (fTime <= fStartIn + fInDelta)
        r = SmoothStep((fTime - fStartIn) / fInDelta);
    if (fTime >= fStartOut)
        r *= SmoothStep(1.0f - (fTime - fStartOut) / fOutDelta);
    return r;
}

float StepToDesiredValue(float fCurr, float fDesired, float fMaxStep)
{
    const float maxStep = std::max(fMaxStep, 0.0f);
    return std::clamp(fDesired - fCurr, -maxStep, maxStep);
}

glm::vec3 StepToDesiredVector3(const glm::vec3& vCurr, const glm::vec3& vDesired, float fMaxStep)
{
    const glm::vec3 d = vDesired - vCurr;
    const float len = glm::length(d);
    if (len <= TINY_LENGTH)
        return glm::vec3(0.0f);
    return d / len * std::min(std::max(fMaxStep, 0.0f), len);
}

glm::vec4 StepToDesiredColor(const glm::vec4& cCurr, const glm::vec4& cDesired, float fMaxStep)
{
    const glm::vec4 d = cDesired - cCurr;
    const float len = glm::length(d);
    if (len < eng::EPSILON)
        return glm::vec4(0.0f);
    const float maxStep = std::max(fMaxStep, 0.0f);
    if (maxStep < len)
        return d * maxStep / len;
    return d;
}

float Random01() { return eng::Random::Value(); }

float MoveHandler(bool bIn, const glm::vec3& vOrgPos, const glm::vec3& vDisPos, glm::vec3& vOutPos,
                  float fSpeedFactor, float fTimer)
{
    if (fTimer < 0.0f) {
        vOutPos = vOrgPos;
        return bIn ? 0.0f : 1.0f;
    }
    if (glm::length(vOrgPos - vDisPos) < 0.01f) {
        vOutPos = vDisPos;
        return 1.0f;
    }

    const glm::vec3 delta = vDisPos - vOrgPos;
    const float len = glm::length(delta);
    const glm::vec3 dir = len > TINY_LENGTH ? delta / len : glm::vec3(0.0f);
    const float speed = len * (0.1f / FrameDelta()) * fSpeedFactor;
    const float travelTime = len / speed;

    if (bIn) {
        glm::vec3 p;
        if (fTimer <= travelTime) {
            p = vOrgPos + dir * (fTimer * speed);
        } else {
            const float u = std::max(0.0f, 2.0f - 3.0f * (fTimer - travelTime));
            const float w = 0.1f * 0.5f * Wobble(u, 3.5f);
            p = vDisPos + dir * (w * len);
        }
        vOutPos = p;
        return glm::length(vOrgPos - p) / len;
    }

    // -1 at the start (backing away), 0 after BACK_AWAY_TIME, full speed from twice that.
    const float m = std::clamp((fTimer - BACK_AWAY_TIME) / BACK_AWAY_TIME, -1.0f, 1.0f);
    const glm::vec3 p = vOrgPos + dir * (speed * fTimer * m * fSpeedFactor);
    vOutPos = p;
    // Landing exactly on the destination counts as having passed it.
    if (glm::dot(dir, SafeNormalize(vDisPos - p)) <= 0.0f) {
        vOutPos = vDisPos;
        return -1.0f;
    }
    return glm::length(vDisPos - p) / len;
}

float ScaleHandler2(bool bZoomOut, float /*fSpeedFactor*/, float fTimer, float scaleAmp)
{
    if (bZoomOut && fTimer < 0.0f)
        return 0.0f;
    const float a = bZoomOut ? -PI : PI;
    const float u = std::max(0.0f, 1.0f - 3.0f * fTimer);
    return u * scaleAmp * std::sin((1.0f - 0.5f * u) * a * 5.5f) + 1.0f;
}

float ScaleHandler(bool bDown, float /*fSpeedFactor*/, float fTimer)
{
    const float rate = 0.14142126f / FrameDelta();
    const float rampTime = (1.0f - SCALE_DOWN) / rate;
    if (bDown) {
        if (fTimer <= rampTime)
            return 1.0f - rate * fTimer;
        const float u = std::max(0.0f, 2.0f - 3.0f * (fTimer - rampTime));
        return SCALE_DOWN * (1.0f - 0.1f * Wobble(u, 5.5f));
    }
    if (fTimer <= rampTime)
        return SCALE_DOWN + rate * fTimer;
    const float u = std::max(0.0f, 2.0f - 3.0f * std::max(0.0f, fTimer - rampTime));
    return 1.0f + 0.1f * Wobble(u, 5.5f);
}

bool LineSegmentsIntersection(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, const glm::vec3& p4,
                              glm::vec3& intersection)
{
    intersection = glm::vec3(0.0f);
    const float d1x = p2.x - p1.x;
    const float d1y = p2.y - p1.y;
    const float d2x = p4.x - p3.x;
    const float d2y = p4.y - p3.y;
    const float den = d1x * d2y - d1y * d2x;
    if (den == 0.0f)
        return false;
    const float ex = p3.x - p1.x;
    const float ey = p3.y - p1.y;
    const float v = (d1y * ex - d1x * ey) / den; // along p3-p4
    if (v > 1.0f || v < 0.0f)
        return false;
    const float u = (ex * d2y - ey * d2x) / den; // along p1-p2
    if (u < 0.0f || u > 1.0f)
        return false;
    intersection.x = p1.x + d1x * u;
    intersection.y = p1.y + d1y * u;
    return true;
}

} // namespace Pz::Math
