#pragma once
// Math conventions of the engine: y up, +z forward, +x right (left-handed), Euler
// angles in degrees applied z, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <limits>

namespace eng {

constexpr float PI = 3.14159265358979f;
constexpr float DEG2RAD = PI / 180.0f;
constexpr float RAD2DEG = 180.0f / PI;
constexpr float EPSILON = 1.4e-45f; // the smallest positive float
constexpr float INFINITY_F = std::numeric_limits<float>::infinity();

glm::quat EulerToQuat(const glm::vec3& degrees);
// Euler angles in degrees, each in [0, 360).
glm::vec3 QuatToEuler(const glm::quat& q);

// Vectors are equal when their squared distance is below 1e-10.
inline bool Approximately(const glm::vec3& a, const glm::vec3& b)
{
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

float Clamp01(float v);
float Lerp(float a, float b, float t);          // t clamped to [0, 1]
float InverseLerp(float a, float b, float v);   // clamped to [0, 1]; 0 when a == b
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);  // shortest difference in (-180, 180]
float LerpAngle(float a, float b, float t);
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
// Spherical interpolation with the factor clamped to [0, 1].
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
// A rotation with +z along forward and y as close to up as possible.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
float Angle(const glm::quat& a, const glm::quat& b); // degrees

// Critically damped smoothing, the standard spring approximation; velocity is kept by
// the caller between calls. smoothTime is raised to at least 0.0001 s, so a smoothing
// time of 0 (a caller scaling it by a zero time scale) jumps to the target instead of
// dividing by zero. The overloads without deltaTime use Time::deltaTime.
float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                 float maxSpeed, float deltaTime);
float SmoothDamp(float current, float target, float& velocity, float smoothTime);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                     float smoothTime, float maxSpeed, float deltaTime);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime);

} // namespace eng
