#pragma once
// Smoothing, stepping, wobble and 2D geometry helpers for timed motion. Pure functions
// of their arguments, except that MoveHandler and ScaleHandler scale by the frame's
// eng::Time::deltaTime and Random01 draws from eng::Random.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Pz::Math {

inline constexpr float PI = 3.1415927f;

// t clamped to [0, 1], then the quintic smoother step t^3 (t (6t - 15) + 10).
float SmoothStep(float t);
// t clamped to [0, 1], then the cubic smooth step t^2 (3 - 2t).
float SmoothStepFast(float t);
float SmoothIn(float t);  // SmoothStep(t)
float SmoothOut(float t); // SmoothStep(1 - t)

// An envelope: 0 up to fStartIn, rising over fInDelta, 1 on the plateau, falling over
// fOutDelta from fStartOut, 0 from fStartOut + fOutDelta on. Zero-length ramps are steps.
float SmoothInOutFactor(float fTime, float fStartIn, float fInDelta, float fStartOut, float fOutDelta);

// The step towards the desired value, not the new value: at most fMaxStep long.
// A negative fMaxStep counts as 0 (no step) rather than a step away from the target.
float StepToDesiredValue(float fCurr, float fDesired, float fMaxStep);
// Zero when the two are within 0.00001 of each other.
glm::vec3 StepToDesiredVector3(const glm::vec3& vCurr, const glm::vec3& vDesired, float fMaxStep);
// Over all four channels (r, g, b, a) as one vector.
glm::vec4 StepToDesiredColor(const glm::vec4& cCurr, const glm::vec4& cDesired, float fMaxStep);

// Uniform in [0, 1], both ends included.
float Random01();

// A move from vOrgPos to vDisPos, fTimer seconds after it began; at speed factor 1 the
// way takes ten frames' worth of time. Moving in, the object wobbles as it arrives and
// the result is the fraction travelled; moving out, it first backs away, and the result
// is the fraction still to go, or -1 once the destination is reached (then vOutPos is
// the destination). A negative timer holds the object at its origin (0 in, 1 out).
float MoveHandler(bool bIn, const glm::vec3& vOrgPos, const glm::vec3& vDisPos, glm::vec3& vOutPos,
                  float fSpeedFactor, float fTimer);
// A decaying sine pop around scale 1 that lasts 1/3 s and ends at exactly 1; zooming out
// it starts downwards. 0 while zooming out with a negative timer. fSpeedFactor is unused.
float ScaleHandler2(bool bZoomOut, float fSpeedFactor, float fTimer, float scaleAmp);
// Down: a linear fall from 1 to 0.7, then a wobble settling at 0.7; up: 0.7 to 1, then a
// wobble settling at 1. fSpeedFactor is unused.
float ScaleHandler(bool bDown, float fSpeedFactor, float fTimer);

// Whether segment p1-p2 crosses segment p3-p4 in the xy plane (z is ignored); touching
// at an end point counts. intersection is the crossing point with z = 0, or the zero
// vector when they do not cross (parallel and collinear segments never do).
bool LineSegmentsIntersection(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, const glm::vec3& p4,
                              glm::vec3& intersection);

} // namespace Pz::Math
