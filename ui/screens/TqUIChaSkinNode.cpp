#include "ui/screens/TqUIChaSkinNode.h"

#include "data/UnlockRules.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"
#include "ui/screens/SkinNode.h"

ENG_REGISTER_COMPONENT(TqUIChaSkinNode)

void TqUIChaSkinNode::Reflect(eng::Fields& f)
{
    f.Field("m_id", m_id);
    f.Field("m_pic", m_pic);
    f.Field("m_tickIcon", m_tickIcon);
    f.Field("m_questionMark", m_questionMark);
    f.Field("m_unlockHint", m_unlockHint);
    f.Field("m_skin", m_skin);
}

void TqUIChaSkinNode::SetSkin(const CharacterSkin& c)
{
    m_skin = c;
    const bool unlocked = IsUnlocked();
    if (eng::Image* pic = m_pic.Get()) {
        pic->SetSprite(c.icon);
        pic->SetColor(unlocked ? glm::vec4(1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)); // a silhouette while locked
    }
    eng::SetActive(m_tickIcon, IsUsing());
    eng::SetActive(m_questionMark, !unlocked && c.coins == 0);
    ShowUnlockHint(m_unlockHint, unlocked ? std::string() : UnlockRules::UnlockHint(c.coins, c.LevelPassed, c.InDailyReward));
}

bool TqUIChaSkinNode::IsUnlocked() const { return UserData::IsCharacterOwned(m_id); }

bool TqUIChaSkinNode::IsUsing() const { return UserData::GetCurrCharacter() == m_id; }
