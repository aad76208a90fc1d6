/*
 * Marks a gift day's cell as claimed, current or still to come by comparing m_id with the given
 * day.
 */
#include "ui/screens/DailyRewardNode.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"

ENG_REGISTER_COMPONENT(DailyRewardNode)

void DailyRewardNode::Reflect(eng::Fields& f)
{
    f.Field("m_id", m_id);
    f.Field("m_frame", m_frame);
    f.Field("m_dayText", m_dayText);
    f.Field("m_typeText", m_typeText);
    f.Field("m_pic", m_pic);
    f.Field("m_claimedFrame", m_claimedFrame);
    f.Field("m_currentFrame", m_currentFrame);
}

// With day 3, cells 1 and 2 show the claimed frame, cell 3 the current one and cell 4 neither.
void DailyRewardNode::SetDay(int day)
{
    eng::GameObject* claimed = m_claimedFrame.Get();
    eng::GameObject* current = m_currentFrame.Get();
    if (claimed)
        claimed->SetActive(m_id < day);
    if (current)
        current->SetActive(m_id == day);
}
