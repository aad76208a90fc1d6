/*
 * Implements the engine's angle, interpolation and smoothing helpers as free functions. They keep
 * no state: the SmoothDamp family stores its velocity in the caller's variable, and its short
 * overloads take the time step from Time::deltaTime. Angle functions work in degrees and build on
 * Repeat and DeltaAngle to cross the 0/360 border.
 */
#include "engine/core/MathUtil.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace eng {

glm::quat EulerToQuat(const glm::vec3& d)
{
    const glm::quat qx = glm::angleAxis(d.x * DEG2RAD, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(d.y * DEG2RAD, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(d.z * DEG2RAD, glm::vec3(0, 0, 1));
    // The rightmost factor acts on a vector first. QuatToEuler assumes this same order, so the two
    // must change together.
    return qy * qx * qz;
}

namespace {
float Wrap360(float deg)
{
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below.
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f)
        r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which lies outside the range.
    return r >= 360.0f ? 0.0f : r;
}
} // namespace

glm::vec3 QuatToEuler(const glm::quat& q)
{
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // This element is -sin(x). Rounding can push it slightly past 1, where asin would give NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    // Near x = 90 or -90 degrees, y and z turn about the same axis and cannot be told apart. The
    // other branch sets z to 0 and gives the whole turn to y.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * RAD2DEG), Wrap360(y * RAD2DEG), Wrap360(z * RAD2DEG)};
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

float MoveTowards(float current, float target, float maxDelta)
{
    // Landing exactly on the target avoids stepping back and forth over it. A negative maxDelta
    // moves away from the target.
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// floor makes negative values wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp catches
// rounding at the ends.
float Repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }

float DeltaAngle(float current, float target)
{
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Clamp01(t); }

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance)
{
    const glm::vec3 d = target - current;
    const float len = glm::length(d);
    // The zero test prevents a division by zero when maxDistance is negative.
    if (len <= maxDistance || len == 0.0f)
        return target;
    return current + d / len * maxDistance;
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up)
{
    const float len = glm::length(forward);
    // No usable direction: returns the identity rotation.
    if (len < 1e-6f)
        return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) // forward parallel to up: pick any right vector
        r = glm::cross(std::fabs(f.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    // The columns are the images of the x, y and z axes.
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

float Angle(const glm::quat& a, const glm::quat& b)
{
    // q and -q are the same rotation, hence the absolute value.
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Angles below about 0.16 degrees read as 0, since acos is imprecise close to 1.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * RAD2DEG;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime)
{
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x): smoothTime 0.2 and deltaTime 0.02 give x = 0.2 and e = 0.819.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed. The target is moved to match, so the real one is
    // kept in originalTo for the overshoot test.
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    if ((originalTo - current > 0.0f) == (output > originalTo)) { // overshot
        output = originalTo;
        velocity = 0.0f;
    }
    return output;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime)
{
    return SmoothDamp(current, target, velocity, smoothTime, INFINITY_F, Time::deltaTime);
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // Unwraps the target to the near side: from 350 to 10 it aims at 370, so the result can leave
    // [0, 360).
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

glm::vec3 SmoothDamp(const glm::vec3& current, glm::vec3 const& targetIn, glm::vec3& velocity, float smoothTime,
                     float maxSpeed, float deltaTime)
{
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 change = current - targetIn;
    const float maxChange = maxSpeed * smoothTime;
    const float len2 = glm::dot(change, change);
    // Shortens the vector as a whole, which keeps its direction; clamping each axis would bend the
    // path.
    if (len2 > maxChange * maxChange)
        change = change / std::sqrt(len2) * maxChange;
    const glm::vec3 target = current - change;
    const glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    glm::vec3 output = target + (change + temp) * e;
    // A positive dot product means the output lies beyond the target as seen from current.
    if (glm::dot(targetIn - current, output - targetIn) > 0.0f) { // overshot
        output = targetIn;
        velocity = glm::vec3(0.0f);
    }
    return output;
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime)
{
    return SmoothDamp(current, target, velocity, smoothTime, INFINITY_F, Time::deltaTime);
}

} // namespace eng
