#pragma once
// Camera: a view into the world and the projections between world, viewport and screen.
// Conventions: the camera looks along its +z, +x is screen right and +y screen up (a
// left-handed frame); screen points are pixels from the bottom-left corner of the
// screen; viewport points run from (0, 0) at the bottom left of the camera's rect to
// (1, 1) at its top right; the z of a screen or viewport point is the distance from the
// camera along its forward direction (negative behind it). Matrices are left-handed
// with OpenGL clip depth (-1..1). The transform's scale does not affect the view.
//
// Reflected fields: "enabled", "fieldOfView", "nearClipPlane", "farClipPlane",
// "orthographic", "orthographicSize", "backgroundColour", "clearFlags", "depth",
// "cullingMask", "rect".
#include "engine/core/Component.h"
#include "engine/render/Frustum.h"
#include "engine/core/Ray.h"

#include <vector>

namespace eng {

// What a camera clears before drawing (stored as an integer in files).
enum class CameraClear { COLOUR = 0, DEPTH = 1, NOTHING = 2 };

class Camera : public Behaviour {
public:
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";
    static constexpr float MIN_NEAR = 0.01f;

    Camera() = default;
    ~Camera() override;
    void Reflect(Fields& f) override;
    void OnEnable() final;
    void OnDisable() final;

    // The first enabled camera tagged "MainCamera", else the first enabled camera, else
    // nullptr (in the order cameras were enabled).
    static Camera* main();
    // Enabled cameras in drawing order: by depth, then the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    // Vertical field of view in degrees, 0.01..179.
    float fieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return m_near; }
    void SetNearClipPlane(float distance);
    float farClipPlane() const { return m_far; }
    void SetFarClipPlane(float distance);
    bool orthographic() const { return m_orthographic; }
    void SetOrthographic(bool on) { m_orthographic = on; }
    // Half the view's height in world units, for orthographic cameras.
    float orthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float halfHeight);
    // Width over height: of the pixel rect, unless set explicitly.
    float aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { m_aspect = 0.0f; }

    // The viewport rectangle (x, y, width, height) in 0..1 of the screen.
    const glm::vec4& rect() const { return m_rect; }
    void SetRect(const glm::vec4& rect);
    // The same in screen pixels (eng::Screen).
    glm::vec4 pixelRect() const;
    float pixelWidth() const { return pixelRect().z; }
    float pixelHeight() const { return pixelRect().w; }
    const glm::vec4& backgroundColour() const { return m_background; }
    void SetBackgroundColour(const glm::vec4& rgba) { m_background = rgba; }
    CameraClear clearFlags() const { return m_clear; }
    void SetClearFlags(CameraClear c) { m_clear = c; }
    // Drawing order: lower first.
    float depth() const { return m_depth; }
    void SetDepth(float d) { m_depth = d; }
    // Layers drawn: bit n stands for layer n (-1: all).
    int cullingMask() const { return m_cullingMask; }
    void SetCullingMask(int mask) { m_cullingMask = mask; }
    bool DrawsLayer(int layer) const;

    glm::mat4 projectionMatrix() const;
    // World to camera space (x right, y up, z forward).
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 cameraToWorldMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
    Frustum frustum() const { return Frustum::FromMatrix(viewProjectionMatrix()); }

    // World to viewport and screen with the camera's matrices taken once, for many points
    // in one frame (the Camera calls take them again for every point).
    struct Projection {
        glm::mat4 view;
        glm::mat4 projection;
        glm::vec4 pixels;
        glm::vec3 ToViewport(const glm::vec3& world) const;
        glm::vec3 ToScreen(const glm::vec3& world) const;
    };
    Projection projection() const { return {worldToCameraMatrix(), projectionMatrix(), pixelRect()}; }

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // From the near plane through the point (z ignored), with a unit direction: away from
    // the camera's position for a perspective camera, along its forward for an
    // orthographic one.
    Ray ScreenPointToRay(const glm::vec3& screen) const;
    Ray ViewportPointToRay(const glm::vec3& viewport) const;

private:
    void Sanitise();
    float Near() const; // the clip distances the matrices use
    float Far() const;

    float m_fieldOfView = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    bool m_orthographic = false;
    float m_orthographicSize = 5.0f;
    float m_aspect = 0.0f; // 0: from the pixel rect
    glm::vec4 m_rect{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec4 m_background{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClear m_clear = CameraClear::COLOUR;
    float m_depth = -1.0f;
    int m_cullingMask = -1;
    bool m_registered = false;
};

} // namespace eng
