#pragma once
// EventCamera: what the interface toolkit needs of a camera, for canvases rendered by a
// camera and for pointer raycasts through it. The renderer's cameras are adapted to this
// interface (see SetResolver); tests implement it directly on a component.
#include "engine/ui/Rect.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>

namespace eng {

class GameObject;

class EventCamera {
public:
    virtual ~EventCamera() = default;

    // Screen points are pixels from the bottom-left; z is the distance along the view axis.
    virtual glm::vec3 WorldToScreenPoint(const glm::vec3& world) const = 0;
    virtual glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const = 0;
    // A ray from the camera through a screen point; direction of unit length.
    virtual void ScreenPointToRay(const glm::vec2& screen, glm::vec3& origin, glm::vec3& direction) const = 0;

    // Drawing order among cameras: higher is drawn later, on top.
    virtual float depth() const { return 0.0f; }
    virtual float nearClipPlane() const { return 0.3f; }
    virtual float farClipPlane() const { return 1000.0f; }
    // The part of the screen it draws to, in pixels; the whole screen by default.
    virtual Rect pixelRect() const;
    // Pose; by default that of the component's transform when the camera is a component.
    virtual glm::vec3 cameraPosition() const;
    virtual glm::quat cameraRotation() const;
    glm::vec3 cameraForward() const { return cameraRotation() * glm::vec3(0, 0, 1); }

    // Viewport point: (0, 0) bottom-left to (1, 1) top-right of pixelRect.
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;

    // The event camera of an object: by default a component of it that is an
    // EventCamera. The renderer's bridge replaces the resolver to hand out adapters of
    // its camera components; nullptr restores the default.
    using Resolver = std::function<EventCamera*(GameObject&)>;
    static void SetResolver(Resolver resolver);
    static EventCamera* Of(GameObject& go);
    // The scene's main camera: the first live object tagged "MainCamera" with a camera.
    static EventCamera* main();
};

} // namespace eng
