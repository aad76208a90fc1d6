#pragma once
// RectMask2D: clips the elements below it to its rectangle. Points outside the
// rectangle do not reach the graphics below it (so rows scrolled out of a list's
// viewport cannot be pressed); the renderer clips their drawing to the same rectangle.
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace eng {

class RectMask2D final : public Behaviour, public ICanvasRaycastFilter {
public:
    void Awake() override;
    bool IsRaycastLocationValid(const glm::vec2& screenPoint, const EventCamera* camera) const override;
    // The clipping rectangle in the mask's local space.
    Rect clipRect() const;
};

} // namespace eng
