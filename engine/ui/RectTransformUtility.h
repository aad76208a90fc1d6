#pragma once
// Screen points and rectangles. A null camera means screen space: the screen point is
// the world point's x and y (as on an overlay canvas); otherwise the point is taken
// through the camera onto the rectangle's plane.
#include <glm/glm.hpp>

namespace eng {

class EventCamera;
class RectTransform;

class RectTransformUtility {
public:
    // Where the ray through the screen point meets the rectangle's plane; false when it
    // runs parallel to the plane (or, through a camera, meets it behind the camera).
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const glm::vec2& screenPoint,
                                                   const EventCamera* camera, glm::vec3& worldPoint);
    // The same point in the rectangle's local space (the pivot at the origin).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const glm::vec2& screenPoint,
                                                   const EventCamera* camera, glm::vec2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const glm::vec2& screenPoint,
                                             const EventCamera* camera);
    // A world point on screen: through the camera, or its x and y without one.
    static glm::vec2 WorldToScreenPoint(const EventCamera* camera, const glm::vec3& worldPoint);
};

} // namespace eng
