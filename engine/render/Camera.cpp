#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER_COMPONENT(Camera)

namespace {
// Holds raw pointers in the order of enabling, so a camera switched off and on again goes to the
// back. The list owns nothing: a camera has to take itself out before it dies.
std::vector<Camera*>& Registry()
{
    static std::vector<Camera*> all;
    return all;
}
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

// Covers a camera destroyed while still registered, which would otherwise leave a dangling pointer
// for main() to follow.
Camera::~Camera()
{
    if (m_registered) {
        auto& all = Registry();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
}

void Camera::OnEnable()
{
    if (!m_registered) {
        Registry().push_back(this);
        m_registered = true;
    }
}

void Camera::OnDisable()
{
    if (m_registered) {
        auto& all = Registry();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        m_registered = false;
    }
}

Camera* Camera::main()
{
    const auto& all = Registry();
    for (Camera* c : all)
        if (c->CompareTag(MAIN_CAMERA_TAG))
            return c;
    return all.empty() ? nullptr : all.front();
}

// Refills one shared vector on each call, so the contents behind a returned reference change with
// the next call.
const std::vector<Camera*>& Camera::allCameras()
{
    // Insertion sort into a kept vector: a handful of cameras, no allocation per frame.
    static std::vector<Camera*> sorted;
    const auto& all = Registry();
    sorted.assign(all.begin(), all.end());
    // The comparison is strict, so equal depths keep their enabling order: depths 1, 0, 0 become
    // 0, 0, 1 without the two zeros changing places.
    for (size_t i = 1; i < sorted.size(); ++i)
        for (size_t j = i; j > 0 && sorted[j - 1]->m_depth > sorted[j]->m_depth; --j)
            std::swap(sorted[j - 1], sorted[j]);
    return sorted;
}

void Camera::Reflect(Fields& f)
{
    bool on = enabled();
    f.Field("enabled", on);
    // Goes through SetEnabled only when the field changed the value, so writing a camera out does
    // not switch it.
    if (on != enabled())
        SetEnabled(on);
    f.Field("fieldOfView", m_fieldOfView);
    f.Field("nearClipPlane", m_near);
    f.Field("farClipPlane", m_far);
    f.Field("orthographic", m_orthographic);
    f.Field("orthographicSize", m_orthographicSize);
    f.Field("backgroundColour", m_background);
    f.Field("clearFlags", m_clear);
    f.Field("depth", m_depth);
    f.Field("cullingMask", m_cullingMask);
    f.Field("rect", m_rect);
    // The fields above are bound straight to the members and bypass the setters, so loaded values
    // are checked here.
    Sanitise();
}

void Camera::Sanitise()
{
    SetFieldOfView(m_fieldOfView);
    SetNearClipPlane(m_near);
    SetFarClipPlane(m_far);
    SetOrthographicSize(m_orthographicSize);
    SetRect(m_rect);
    const int clear = static_cast<int>(m_clear);
    if (clear < 0 || clear > 2)
        m_clear = CameraClear::COLOUR;
    m_depth = Finite(m_depth, -1.0f);
}

void Camera::SetFieldOfView(float degrees) { m_fieldOfView = std::clamp(Finite(degrees, 60.0f), 0.01f, 179.0f); }
void Camera::SetNearClipPlane(float d) { m_near = Finite(d, 0.3f); }
void Camera::SetFarClipPlane(float d) { m_far = Finite(d, 1000.0f); }
void Camera::SetOrthographicSize(float h) { m_orthographicSize = Finite(h, 5.0f); }
void Camera::SetAspect(float a) { m_aspect = std::isfinite(a) && a > 0.0f ? a : 0.0f; }

void Camera::SetRect(const glm::vec4& r)
{
    // Works on a copy, since Sanitise() passes m_rect itself. Edges are clamped rather than sizes:
    // x -0.25 with width 0.5 gives edges 0 and 0.25, so the width becomes 0.25.
    glm::vec4 c = glm::vec4(Finite(r.x, 0), Finite(r.y, 0), Finite(r.z, 1), Finite(r.w, 1));
    // Kept inside the screen, as a viewport can only cover what exists.
    const float x0 = std::clamp(c.x, 0.0f, 1.0f), y0 = std::clamp(c.y, 0.0f, 1.0f);
    const float x1 = std::clamp(c.x + std::max(c.z, 0.0f), 0.0f, 1.0f);
    const float y1 = std::clamp(c.y + std::max(c.w, 0.0f), 0.0f, 1.0f);
    m_rect = glm::vec4(x0, y0, x1 - x0, y1 - y0);
}

glm::vec4 Camera::pixelRect() const
{
    const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    return glm::vec4(m_rect.x * w, m_rect.y * h, m_rect.z * w, m_rect.w * h);
}

float Camera::aspect() const
{
    if (m_aspect > 0.0f)
        return m_aspect;
    const glm::vec4 px = pixelRect();
    // A rect without area, such as a minimised window may give, falls back to 1 rather than
    // dividing by zero.
    return px.w > 0.0f && px.z > 0.0f ? px.z / px.w : 1.0f;
}

bool Camera::DrawsLayer(int layer) const
{
    // The range test comes first because shifting a 32-bit value by a negative amount or by 32 and
    // more is undefined. A mask of 5 draws layers 0 and 2.
    return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(m_cullingMask) >> layer) & 1u) != 0;
}

// A perspective projection needs a near distance above zero; an orthographic one works with zero
// or negative values, so those are kept as set.
float Camera::Near() const { return m_orthographic ? m_near : std::max(m_near, MIN_NEAR); }
// Keeps the depth range from being empty or reversed: near 5 with far 2 gives a far of 5.01.
float Camera::Far() const { return std::max(m_far, Near() + MIN_NEAR); }

glm::mat4 Camera::projectionMatrix() const
{
    const float a = aspect();
    if (m_orthographic) {
        // Size 5 at aspect 2 spans -10..10 across and -5..5 up. The sign is dropped so the picture
        // cannot flip, and the floor avoids a zero-height volume. ViewportToWorldPoint repeats
        // this formula and must change with it.
        const float h = std::max(std::fabs(m_orthographicSize), 1e-5f);
        return glm::orthoLH_NO(-h * a, h * a, -h, h, Near(), Far());
    }
    return glm::perspectiveLH_NO(m_fieldOfView * DEG2RAD, a, Near(), Far());
}

glm::mat4 Camera::cameraToWorldMatrix() const
{
    return glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
}

glm::mat4 Camera::worldToCameraMatrix() const
{
    // Inverts cameraToWorldMatrix() without a general inverse: undo the translation, then the
    // rotation. The conjugate is the inverse only for a unit quaternion.
    return glm::mat4_cast(glm::conjugate(transform().rotation())) * glm::translate(glm::mat4(1.0f), -transform().position());
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const { return projection().ToViewport(world); }

glm::vec3 Camera::Projection::ToViewport(const glm::vec3& world) const
{
    const glm::vec4 v = view * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projection * v;
    // A point in the camera's plane has no perspective image; keep the sign of the
    // side it came from so callers never see infinities.
    float w = clip.w;
    if (std::fabs(w) < 1e-12f)
        w = w < 0.0f ? -1e-12f : 1e-12f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return glm::vec3((ndc + 1.0f) * 0.5f, v.z);
}

glm::vec3 Camera::Projection::ToScreen(const glm::vec3& world) const
{
    const glm::vec3 v = ToViewport(world);
    return glm::vec3(pixels.x + v.x * pixels.z, pixels.y + v.y * pixels.w, v.z);
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const
{
    const glm::vec2 ndc = glm::vec2(v) * 2.0f - 1.0f;
    const float a = aspect();
    glm::vec3 view;
    if (m_orthographic) {
        const float h = std::max(std::fabs(m_orthographicSize), 1e-5f);
        view = glm::vec3(ndc.x * h * a, ndc.y * h, v.z);
    } else {
        // Half the view's height at depth 1. With a 90 degree field t is 1, so at aspect 2 the
        // viewport point (1, 0.5) at depth 10 becomes (20, 0, 10) in camera space. At depth 0
        // every point lands on the camera itself.
        const float t = std::tan(m_fieldOfView * DEG2RAD * 0.5f);
        view = glm::vec3(ndc.x * v.z * t * a, ndc.y * v.z * t, v.z);
    }
    return transform().position() + transform().rotation() * view;
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const
{
    const glm::vec4 px = pixelRect();
    return glm::vec3((s.x - px.x) / std::max(px.z, 1e-6f), (s.y - px.y) / std::max(px.w, 1e-6f), s.z);
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const
{
    const glm::vec4 px = pixelRect();
    return glm::vec3(px.x + v.x * px.z, px.y + v.y * px.w, v.z);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const { return projection().ToScreen(world); }

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const
{
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& v) const
{
    // Uses Near() rather than m_near: at depth 0 the perspective point would coincide with the
    // camera and leave no direction to normalise.
    const glm::vec3 onNear = ViewportToWorldPoint(glm::vec3(v.x, v.y, Near()));
    if (m_orthographic)
        return Ray(onNear, glm::normalize(transform().forward()));
    return Ray(onNear, glm::normalize(onNear - transform().position())); // at least the near distance long
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

} // namespace eng
