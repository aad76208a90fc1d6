/*
 * Start derives a bordered catalogue entry from the image's active sprite, registers it under a
 * new name and only then points the image at that name.
 */
#include "ui/UIScalable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteCatalog.h"

#include <cstdio>

ENG_REGISTER_COMPONENT(UIScalable)

void UIScalable::Reflect(eng::Fields& f) { f.Field("m_border", m_border); }

std::string UIScalable::SlicedName(const std::string& sprite, const glm::vec4& border)
{
    char suffix[96];
    // "panel" with border (12, 8, 12, 8) becomes "panel#12,8,12,8", so equal borders share one
    // entry.
    std::snprintf(suffix, sizeof(suffix), "#%g,%g,%g,%g", static_cast<double>(border.x), static_cast<double>(border.y),
                  static_cast<double>(border.z), static_cast<double>(border.w));
    return sprite + suffix;
}

void UIScalable::Start()
{
    // A second run would add another suffix to the already suffixed name.
    if (m_started)
        return;
    m_started = true;
    eng::Image* image = GetComponent<eng::Image>();
    if (!image || image->activeSprite().empty())
        return;
    const std::string base = image->activeSprite();
    eng::SpriteInfo info;
    if (const eng::SpriteInfo* known = eng::SpriteCatalog::Find(base))
        info.size = known->size;
    info.border = m_border;
    info.pivot = glm::vec2(0.5f);
    info.pixelsPerUnit = 100.0f;
    const std::string name = SlicedName(base, m_border);
    eng::SpriteCatalog::Set(name, info);
    // An override in use is replaced as override, leaving the base sprite untouched.
    if (image->overrideSprite().empty())
        image->SetSprite(name);
    else
        image->SetOverrideSprite(name);
}
