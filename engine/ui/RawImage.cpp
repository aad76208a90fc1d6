/*
 * Reflects and sets a texture name and UV window; both setters mark the vertices dirty, even for
 * an equal value.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/Reflect.h"

namespace eng {

ENG_REGISTER_COMPONENT(RawImage)

void RawImage::Reflect(Fields& f)
{
    Graphic::Reflect(f);
    f.Field("texture", m_texture);
    // The window goes through a vec4 and back, so a value Field stores in uv reaches the member.
    glm::vec4 uv(m_uvRect.x, m_uvRect.y, m_uvRect.width, m_uvRect.height);
    f.Field("uvRect", uv); // x, y, width, height
    m_uvRect = {uv.x, uv.y, uv.z, uv.w};
}

void RawImage::SetTexture(std::string name)
{
    m_texture = std::move(name);
    SetVerticesDirty();
}

void RawImage::SetUVRect(const Rect& r)
{
    m_uvRect = r;
    SetVerticesDirty();
}

} // namespace eng
