#pragma once
// RadiusTouchUI: per-control tuning of the radius raycaster: how far outside each edge a
// touch still counts, an optional inner border that moves the edges for every test, and
// a priority that decides between controls that both qualify.
#include "engine/core/Component.h"

namespace eng {
class Canvas;
class Transform;
} // namespace eng

class RadiusTouchUI : public eng::Behaviour {
public:
    enum class Priority : int { Low = 0, Normal = 1, High = 2 };

    bool m_overloadGlobalTouchRadius = true; // own margins instead of the raycaster's
    float m_touchRadiusLeft = 35.0f;         // local units outside each edge
    float m_touchRadiusTop = 35.0f;
    float m_touchRadiusRight = 35.0f;
    float m_touchRadiusBottom = 35.0f;
    bool m_useInnerBorderOffset = false;
    float m_innerBorderOffsetLeft = 0.0f;    // positive moves the edge outwards
    float m_innerBorderOffsetTop = 0.0f;
    float m_innerBorderOffsetRight = 0.0f;
    float m_innerBorderOffsetBottom = 0.0f;
    Priority m_priority = Priority::Normal;

    // The nearest canvas on an ancestor of t (t itself excluded), or nullptr.
    static eng::Canvas* FindCanvas(const eng::Transform& t);

    void Reflect(eng::Fields& f) override;
};
