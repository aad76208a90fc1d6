/*
 * Each frame, sets this object's width from the content's width, adjusted by an item size and an
 * extra amount.
 */
#include "ui/UIListAutoResize.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

ENG_REGISTER_COMPONENT(UIListAutoResize)

void UIListAutoResize::Reflect(eng::Fields& f)
{
    f.Field("m_holderList", m_holderList);
    f.Field("m_fXMinSize", m_fXMinSize);
    f.Field("m_fItemSize", m_fItemSize);
    f.Field("m_fExtra", m_fExtra);
}

void UIListAutoResize::Awake() { m_rect = eng::RectTransform::Cast(&transform()); }

void UIListAutoResize::Update()
{
    eng::RectTransform* own = m_rect.Get();
    const eng::RectTransform* content = m_holderList.Get();
    if (!own || !content)
        return;
    // With a minimum of 450, an item size of 100 and an extra of 20, content 800 wide gives 720,
    // while content 300 wide gives 220 and is raised to 450.
    const float width = std::max(m_fXMinSize, content->rect().width - m_fItemSize + m_fExtra);
    // Writes the size only on a change, sparing a resize each frame.
    if (own->rect().width != width)
        own->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Horizontal, width);
}
