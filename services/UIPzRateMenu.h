#pragma once
// UIPzRateMenu: a small page that sends the player to the game's store page. Rating
// from here swallows the next interstitial, so the player comes back to the game.
#include "ui/UIPage.h"

namespace Pz {

class UIPzRateMenu : public UIPage {
public:
    static inline eng::Ref<UIPzRateMenu> instance;

    bool IsModalUI() const override { return true; }
    void OnButtonClicked(eng::Button& button) override;
    void OnBackButtonDown() override;

    void Awake() override;
    void OnDestroy() override;
};

} // namespace Pz
