#pragma once
// The screen rectangle of an interface element on an overlay canvas (world positions
// are screen pixels there): its lowest and highest corners. False when the transform is
// not a rectangle; an empty rectangle is the caller's to judge.
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

inline bool ScreenRect(const eng::Transform& t, glm::vec2& lo, glm::vec2& hi)
{
    const auto* rect = dynamic_cast<const eng::RectTransform*>(&t);
    if (!rect)
        return false;
    const auto corners = rect->GetWorldCorners();
    lo = hi = glm::vec2(corners[0]);
    for (const glm::vec3& c : corners) {
        lo = glm::min(lo, glm::vec2(c));
        hi = glm::max(hi, glm::vec2(c));
    }
    return true;
}
