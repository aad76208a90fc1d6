/*
 * Adds a reflected sprite asset name to the text label; setting it marks the vertices dirty, even
 * for an equal name.
 */
#include "engine/ui/RichText.h"

#include "engine/core/Reflect.h"

namespace eng {

ENG_REGISTER_COMPONENT(RichText)

void RichText::Reflect(Fields& f)
{
    TextGraphic::Reflect(f);
    f.Field("spriteAsset", m_spriteAsset);
}

void RichText::SetSpriteAsset(std::string name)
{
    m_spriteAsset = std::move(name);
    SetVerticesDirty();
}

} // namespace eng
