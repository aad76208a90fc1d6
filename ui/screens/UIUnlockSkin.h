#pragma once
// UIUnlockSkin: the modal pop-up after a won level that presents an item the player's
// progress has just unlocked ("UseItButton" puts it in use, "NoButton" keeps it for
// later). At most one item per call of CheckSkinUnlock; characters come first.
#include "ui/UIPage.h"

namespace eng {
class GameObject;
class Image;
class TextGraphic;
} // namespace eng

class TqResourcesManager;

class UIUnlockSkin : public UIPage {
public:
    static constexpr const char* USE_IT_BUTTON = "UseItButton";
    static constexpr const char* NO_BUTTON = "NoButton";
    static constexpr const char* TITLE_SKIN = "NEW SKIN!";
    static constexpr const char* TITLE_CHARACTER = "NEW CHARACTER!";

    eng::Ref<eng::Image> m_bottleIcon;
    eng::Ref<eng::Image> m_characterIcon;
    int m_bottleUnlock = -1;    // bottle skin unlocked by the last check, or -1
    int m_characterUnlock = -1; // character unlocked by the last check, or -1
    eng::Ref<TqResourcesManager> m_rsManager;
    eng::Ref<eng::TextGraphic> m_titleText; // the ribbon: names the kind of item

    void Reflect(eng::Fields& f) override;
    void OnDisable() override;
    void OnButtonClicked(eng::Button& button) override;
    void OnBackButtonDown() override; // as "NoButton"

    // Owns (without putting in use) the first item whose level threshold is reached and
    // opens the page for it; false when there is none.
    bool CheckSkinUnlock();
    TqResourcesManager* ResourcesManager() const;
};
