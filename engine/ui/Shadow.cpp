/*
 * Holds the settings of a graphic's shadow copy and works out its colour, marking the graphic's
 * vertices dirty on enable, disable and every setter call so the change gets drawn.
 */
#include "engine/ui/Shadow.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"

namespace eng {

ENG_REGISTER_COMPONENT(Shadow)

void Shadow::Reflect(Fields& f)
{
    f.Field("effectColor", m_effectColor);
    f.Field("effectDistance", m_effectDistance);
    f.Field("useGraphicAlpha", m_useGraphicAlpha);
}

void Shadow::OnEnable() { MarkGraphicDirty(); }
void Shadow::OnDisable() { MarkGraphicDirty(); }

void Shadow::SetEffectColor(const glm::vec4& c)
{
    m_effectColor = c;
    MarkGraphicDirty();
}

void Shadow::SetEffectDistance(const glm::vec2& d)
{
    m_effectDistance = d;
    MarkGraphicDirty();
}

void Shadow::SetUseGraphicAlpha(bool on)
{
    m_useGraphicAlpha = on;
    MarkGraphicDirty();
}

glm::vec4 Shadow::DrawColor(const glm::vec4& graphicDrawColor) const
{
    glm::vec4 c = m_effectColor;
    // Alphas multiply: an effect alpha of 0.5 on a graphic at 0.4 gives 0.2.
    if (m_useGraphicAlpha)
        c.a *= graphicDrawColor.a;
    return c;
}

void Shadow::MarkGraphicDirty()
{
    // Without a graphic on this object there is nothing to mark.
    if (Graphic* g = GetComponent<Graphic>())
        g->SetVerticesDirty();
}

} // namespace eng
