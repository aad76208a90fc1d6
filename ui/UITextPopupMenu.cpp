#include "ui/UITextPopupMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"

ENG_REGISTER_COMPONENT(UITextPopupMenu)

void UITextPopupMenu::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_popupText", m_popupText);
    f.Field("m_buttonText", m_buttonText);
    f.Field("m_bar", m_bar);
    f.Field("m_nextPage", m_nextPage);
    f.Field("m_gotItPopup", m_gotItPopup);
    f.Field("m_outOfFunsPopup", m_outOfFunsPopup);
}

void UITextPopupMenu::Awake()
{
    instance = this;
    UIPage::Awake();
}

void UITextPopupMenu::OnDestroy()
{
    if (instance.Get() == this)
        instance = nullptr;
}

void UITextPopupMenu::ShowText(const std::string& sText, const std::string& buttonText, UIPage* nextPage)
{
    eng::SetActive(m_gotItPopup, true);
    eng::SetActive(m_outOfFunsPopup, false);
    if (eng::TextGraphic* t = m_popupText.Get())
        t->SetText(sText);
    if (eng::TextGraphic* t = m_buttonText.Get())
        t->SetText(buttonText);
    Enable(true);
    m_nextPage = nextPage;
}

// Leaves m_buttonText as it is; only ShowText writes it.
void UITextPopupMenu::ShowOutOfFunsText(const std::string& sText, UIPage* nextPage)
{
    eng::SetActive(m_outOfFunsPopup, true);
    eng::SetActive(m_gotItPopup, false);
    if (eng::TextGraphic* t = m_popupText.Get())
        t->SetText(sText);
    Enable(true);
    m_nextPage = nextPage;
}

void UITextPopupMenu::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (IsName(button, GOT_IT_BUTTON)) {
        Close();
    } else if (IsName(button, VIDEO_BUTTON)) {
        // Closed first: when no video is ready the game manager reopens this pop-up
        // with its notice, which closing afterwards would hide at once.
        Close();
        // Calling an empty std::function would throw, hence the test. The returned bool is not
        // used.
        if (showVideoAds)
            showVideoAds(VIDEO_PLACE, VIDEO_REWARD);
    }
}

