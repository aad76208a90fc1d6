#include "ui/screens/SkinNode.h"

#include "data/UnlockRules.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"

ENG_REGISTER_COMPONENT(SkinNode)

namespace {
const glm::vec4 WHITE(1.0f);
const glm::vec4 BLACK(0.0f, 0.0f, 0.0f, 1.0f);
} // namespace

void SkinNode::Reflect(eng::Fields& f)
{
    f.Field("m_id", m_id);
    f.Field("m_icon", m_icon);
    f.Field("m_frameImage", m_frameImage);
    f.Field("m_tickIcon", m_tickIcon);
    f.Field("m_lockFrame", m_lockFrame);
    f.Field("m_contidion", m_contidion);
    f.Field("m_newUnlockedText", m_newUnlockedText);
    f.Field("m_questionMark", m_questionMark);
    f.Field("m_recapImage", m_recapImage);
    f.Field("m_unlockHint", m_unlockHint);
}

void SkinNode::SetCondition(const SkinCondition& c)
{
    m_contidion = c;
    const bool unlocked = IsUnlocked();
    if (eng::Image* icon = m_icon.Get()) {
        icon->SetSprite(c.m_icon);
        icon->SetNativeSize();
        icon->SetColor(unlocked ? WHITE : BLACK); // a silhouette while locked
    }
    eng::SetActive(m_tickIcon, IsUsing());
    eng::SetActive(m_lockFrame, !unlocked);
    eng::SetActive(m_newUnlockedText, false);
    if (eng::Image* recap = m_recapImage.Get()) {
        recap->gameObject().SetActive(unlocked);
        // Black, keeping the image's own alpha: it is a shade under the item.
        recap->SetColor(glm::vec4(0.0f, 0.0f, 0.0f, recap->color().a));
    }
    eng::SetActive(m_questionMark, !unlocked && c.Coins == 0);
    ShowUnlockHint(m_unlockHint, unlocked ? std::string() : UnlockRules::UnlockHint(c.Coins, c.LevelPassed, c.InDailyReward));
}

void ShowUnlockHint(const eng::Ref<eng::TextGraphic>& label, const std::string& hint)
{
    eng::TextGraphic* text = label.Get();
    if (!text)
        return;
    text->SetText(hint);
    // The label sits on a tag: the tag goes with it.
    eng::Transform* tag = text->transform().parent();
    (tag ? tag->gameObject() : text->gameObject()).SetActive(!hint.empty());
}

void SkinNode::SetNewUnlocked() { eng::SetActive(m_newUnlockedText, true); }

bool SkinNode::IsUnlocked() const { return UserData::IsBottleOwned(m_id); }

bool SkinNode::IsUsing() const { return UserData::GetCurrentBottle() == m_id; }
