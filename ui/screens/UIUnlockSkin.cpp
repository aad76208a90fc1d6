#include "ui/screens/UIUnlockSkin.h"

#include "data/UnlockRules.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/level/TqGameManager.h"
#include "gameplay/level/TqResourcesManager.h"

ENG_REGISTER_COMPONENT(UIUnlockSkin)

namespace {
void SetActive(eng::Image* image, bool on)
{
    if (image)
        image->gameObject().SetActive(on);
}
} // namespace

void UIUnlockSkin::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_bottleIcon", m_bottleIcon);
    f.Field("m_characterIcon", m_characterIcon);
    f.Field("m_bottleUnlock", m_bottleUnlock);
    f.Field("m_characterUnlock", m_characterUnlock);
    f.Field("m_rsManager", m_rsManager);
    f.Field("m_titleText", m_titleText);
}

// Prefers the table wired to this page and falls back to the game manager's; null when neither
// exists, so callers must check.
TqResourcesManager* UIUnlockSkin::ResourcesManager() const
{
    if (TqResourcesManager* rs = m_rsManager.Get())
        return rs;
    TqGameManager* gm = TqGameManager::I.Get();
    return gm ? gm->m_rsManager.Get() : nullptr;
}

// Forgets the offer, so an id from an earlier opening cannot be equipped later.
void UIUnlockSkin::OnDisable()
{
    m_bottleUnlock = -1;
    m_characterUnlock = -1;
}

bool UIUnlockSkin::CheckSkinUnlock()
{
    m_bottleUnlock = -1;
    m_characterUnlock = -1;
    const TqResourcesManager* rs = ResourcesManager();
    if (!rs)
        return false;
    // index is the position in the matching table and serves for the icon lookup; id is what gets
    // stored and equipped. Don't swap them.
    const UnlockedItem item = UnlockRules::CheckLevelUnlock(rs->m_characters, rs->m_skinsCondition);
    if (item.kind == ItemKind::Character) {
        m_characterUnlock = item.id;
        if (eng::Image* icon = m_characterIcon.Get()) {
            icon->SetSprite(rs->m_characters[static_cast<size_t>(item.index)].icon);
            icon->SetNativeSize();
        }
        // Both icons are set each time, because an earlier offer may have left the other one
        // visible.
        SetActive(m_characterIcon.Get(), true);
        SetActive(m_bottleIcon.Get(), false);
        if (eng::TextGraphic* title = m_titleText.Get())
            title->SetText(TITLE_CHARACTER);
    } else if (item.kind == ItemKind::Bottle) {
        m_bottleUnlock = item.id;
        if (eng::Image* icon = m_bottleIcon.Get())
            icon->SetSprite(rs->m_skinsCondition[static_cast<size_t>(item.index)].m_icon);
        SetActive(m_bottleIcon.Get(), true);
        SetActive(m_characterIcon.Get(), false);
        if (eng::TextGraphic* title = m_titleText.Get())
            title->SetText(TITLE_SKIN);
    } else {
        return false;
    }
    // Enabling may switch the object on, which must not clear what was just chosen:
    // only switching it off does.
    const int bottle = m_bottleUnlock;
    const int character = m_characterUnlock;
    Enable(true);
    m_bottleUnlock = bottle;
    m_characterUnlock = character;
    return true;
}

void UIUnlockSkin::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (IsName(button, USE_IT_BUTTON)) {
        if (m_bottleUnlock != -1)
            UserData::SetCurrentBottle(m_bottleUnlock);
        else if (m_characterUnlock != -1)
            UserData::SetCurrCharacter(m_characterUnlock);
        // Closing comes after the ids are read, since OnDisable resets them to -1.
        Close();
    } else if (IsName(button, NO_BUTTON)) {
        Close();
    }
}

void UIUnlockSkin::OnBackButtonDown()
{
    UIPage::OnBackButtonDown();
    Close();
}

