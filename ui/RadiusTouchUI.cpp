/*
 * Registers the component, exposes its touch margins, inner offsets and priority as named fields,
 * and offers a static search for a canvas above a transform. The settings are only held here;
 * FindCanvas reads none of them and needs no instance.
 */
#include "ui/RadiusTouchUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"

ENG_REGISTER_COMPONENT(RadiusTouchUI)

eng::Canvas* RadiusTouchUI::FindCanvas(const eng::Transform& t)
{
    // Starts at the parent and climbs, so with nested canvases the innermost one wins.
    for (const eng::Transform* p = t.parent(); p; p = p->parent())
        if (auto* canvas = p->gameObject().GetComponent<eng::Canvas>())
            return canvas;
    return nullptr;
}

void RadiusTouchUI::Reflect(eng::Fields& f)
{
    f.Field("m_overloadGlobalTouchRadius", m_overloadGlobalTouchRadius);
    f.Field("m_touchRadiusLeft", m_touchRadiusLeft);
    f.Field("m_touchRadiusTop", m_touchRadiusTop);
    f.Field("m_touchRadiusRight", m_touchRadiusRight);
    f.Field("m_touchRadiusBottom", m_touchRadiusBottom);
    f.Field("m_useInnerBorderOffset", m_useInnerBorderOffset);
    f.Field("m_innerBorderOffsetLeft", m_innerBorderOffsetLeft);
    f.Field("m_innerBorderOffsetTop", m_innerBorderOffsetTop);
    f.Field("m_innerBorderOffsetRight", m_innerBorderOffsetRight);
    f.Field("m_innerBorderOffsetBottom", m_innerBorderOffsetBottom);
    f.Field("m_priority", m_priority);
}
