/*
 * Update turns the two values set by the list, m_scaleFactor and m_isCurrItem, into the item's
 * scale and its selection time.
 */
#include "ui/UISnapItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

ENG_REGISTER_COMPONENT(UISnapItem)

void UISnapItem::Reflect(eng::Fields& f) { f.Field("m_nID", m_nID); }

void UISnapItem::Awake()
{
    PreSet::Awake();
    m_rectTM = eng::RectTransform::Cast(&transform());
    m_TM = &transform();
    m_orgScale = transform().localScale();
}

void UISnapItem::SetUp(bool editor)
{
    PreSet::SetUp(editor);
    m_rectTM = eng::RectTransform::Cast(&transform());
    m_TM = &transform();
}

void UISnapItem::Update()
{
    // Multiplies the scale saved in Awake, not the present one, so a factor of 0.8 does not
    // compound frame after frame.
    if (m_scaleFactor != 1.0f)
        transform().SetLocalScale(m_orgScale * m_scaleFactor);
    if (m_isCurrItem)
        m_timeSinceSelected += eng::Time::deltaTime;
    else
        m_timeSinceSelected = 0.0f;
}
