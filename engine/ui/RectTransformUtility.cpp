#include "engine/ui/RectTransformUtility.h"

#include "engine/ui/EventCamera.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace eng {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, const glm::vec2& screenPoint,
                                                              const EventCamera* camera, glm::vec3& worldPoint)
{
    (void)rect.rect(); // brings the rectangle's pose up to date
    glm::vec3 origin(screenPoint, 0.0f);
    glm::vec3 direction(0.0f, 0.0f, 1.0f);
    if (camera)
        camera->ScreenPointToRay(screenPoint, origin, direction);
    const glm::vec3 normal = rect.rotation() * glm::vec3(0.0f, 0.0f, -1.0f);
    const float denom = glm::dot(direction, normal);
    if (std::fabs(denom) < 1e-8f)
        return false;
    const float t = glm::dot(rect.position() - origin, normal) / denom;
    // Without a camera the ray is a line along the view axis: elements at any depth
    // are on screen, so a point in front of or behind the origin both count.
    if (camera && t < 0.0f)
        return false;
    worldPoint = origin + direction * t;
    return std::isfinite(worldPoint.x) && std::isfinite(worldPoint.y) && std::isfinite(worldPoint.z);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, const glm::vec2& screenPoint,
                                                              const EventCamera* camera, glm::vec2& localPoint)
{
    glm::vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world))
        return false;
    localPoint = glm::vec2(rect.InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, const glm::vec2& screenPoint,
                                                        const EventCamera* camera)
{
    glm::vec2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && rect.rect().Contains(local);
}

glm::vec2 RectTransformUtility::WorldToScreenPoint(const EventCamera* camera, const glm::vec3& worldPoint)
{
    return camera ? glm::vec2(camera->WorldToScreenPoint(worldPoint)) : glm::vec2(worldPoint);
}

} // namespace eng
