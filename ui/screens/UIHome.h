#pragma once
// UIHome: the home page shown over the level before play. Not modal: taps outside its
// buttons reach the play area. Shows the current character with the owned count, and
// leads to the skins page, the settings pop-up and the store page.
#include "ui/UIPage.h"

namespace eng {
class GameObject;
class Image;
class TextGraphic;
} // namespace eng

class UIHome : public UIPage {
public:
    eng::Ref<eng::GameObject> m_rateButton;
    eng::Ref<eng::GameObject> m_newIcon; // the "new" badge on the skins button
    eng::Ref<eng::Image> m_characterIcon;
    eng::Ref<eng::TextGraphic> m_characterUnlockText;

    void Reflect(eng::Fields& f) override;
    void OnEnable() override;

    // The current character's icon and "{owned}/{all}".
    void UpdateIcon();
    void OnButtonClicked(eng::Button& button) override;
};
