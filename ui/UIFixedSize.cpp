/*
 * Rescales an object so that its sprite keeps its proportions; Awake records the initial scale and
 * sprite, and UpdateSize compares against them.
 */
#include "ui/UIFixedSize.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteCatalog.h"

ENG_REGISTER_COMPONENT(UIFixedSize)

void UIFixedSize::Awake()
{
    m_image = GetComponent<eng::Image>();
    m_transform = eng::RectTransform::Cast(&transform());
    // Refits multiply this recorded scale, not the current one, so repeated fits do not add up.
    m_vOrgScale = transform().localScale();
    if (const eng::Image* image = m_image.Get())
        m_overrideSprite = image->sprite();
}

void UIFixedSize::OnEnable() { UpdateSize(); }

void UIFixedSize::UpdateSize()
{
    const eng::Image* image = m_image.Get();
    if (!image || image->activeSprite() == m_overrideSprite)
        return;
    const eng::SpriteInfo* info = eng::SpriteCatalog::Find(image->activeSprite());
    if (!info)
        return; // unknown size: try again once the sprite is known
    const glm::vec2 b = info->boundsSize();
    if (b.x <= 0.0f || b.y <= 0.0f)
        return;
    // Recorded only once a usable size is known, so an earlier return leaves the next call free to
    // retry.
    m_overrideSprite = image->activeSprite();
    // The longer side gets 1: 200x100 gives (1, 0.5), 50x100 gives (0.5, 1), and a square gives
    // (1, 1).
    const float sx = b.x > b.y ? 1.0f : b.x / b.y;
    const float sy = b.x > b.y ? b.y / b.x : 1.0f;
    transform().SetLocalScale({sx * m_vOrgScale.x, sy * m_vOrgScale.y, m_vOrgScale.z});
}
