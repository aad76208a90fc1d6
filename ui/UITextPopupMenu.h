#pragma once
// UITextPopupMenu: the modal one-text pop-up, in two variants: a notice with one
// acknowledging button ("GotItButton"), and an out-of-funds notice that also offers a
// rewarded video ("OutOfFunsVideoAdsButton", 100 diamonds).
#include "ui/UIPage.h"

#include <functional>
#include <string>

namespace eng {
class GameObject;
class Image;
class TextGraphic;
} // namespace eng

class UITextPopupMenu : public UIPage {
public:
    static constexpr const char* GOT_IT_BUTTON = "GotItButton";
    static constexpr const char* VIDEO_BUTTON = "OutOfFunsVideoAdsButton";
    static constexpr int VIDEO_PLACE = 0;   // the free-diamonds place
    static constexpr int VIDEO_REWARD = 100;

    static inline eng::Ref<UITextPopupMenu> instance;
    // Starts a rewarded video for (place, extra data): the game manager's ShowVideoAds,
    // installed by the game layer. Without it the video button only closes the pop-up.
    static inline std::function<bool(int place, int extraData)> showVideoAds;

    eng::Ref<eng::TextGraphic> m_popupText;
    eng::Ref<eng::TextGraphic> m_buttonText;
    eng::Ref<eng::Image> m_bar;          // not used
    eng::Ref<UIPage> m_nextPage;         // kept, not used
    eng::Ref<eng::GameObject> m_gotItPopup;
    eng::Ref<eng::GameObject> m_outOfFunsPopup;

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void OnDestroy() override;
    bool IsModalUI() const override { return true; }

    void ShowText(const std::string& sText, const std::string& buttonText, UIPage* nextPage);
    void ShowOutOfFunsText(const std::string& sText, UIPage* nextPage);
    void OnButtonClicked(eng::Button& button) override;
};
