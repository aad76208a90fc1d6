#pragma once
// UIHome: the home page shown over the level before play. Not modal: taps outside its
// buttons reach the play area. Shows the current character with the owned count, and
// leads to the skins page, the settings pop-up and the store page. There is no ranks
// button while the game has no leaderboard service.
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
    eng::Ref<eng::TextGraphic> m_levelText; // "LEVEL n": the level about to be played

    void Reflect(eng::Fields& f) override;
    void OnEnable() override;
    // The "TAP TO PLAY" hint hides while a modal page covers the home view: a tap then
    // goes to that page, not to play.
    void Update() override;

    // The current character's icon and "{owned}/{all}".
    void UpdateIcon();
    void OnButtonClicked(eng::Button& button) override;
    // The home view is the bottom of the game: the back key does nothing here.
    void OnBackButtonDown() override {}

private:
    eng::Ref<eng::GameObject> m_tapHint;
};
