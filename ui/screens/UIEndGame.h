#pragma once
// UIEndGame: the end-of-level claim pop-up. One of three button groups is shown: no
// diamonds to claim, a plain claim, or a claim that offers a reward video for more.
#include "ui/UIPage.h"

namespace eng {
class GameObject;
}

class UIEndGame : public UIPage {
public:
    eng::Ref<eng::GameObject> m_noCoinHolder;
    eng::Ref<eng::GameObject> m_claimHolder;
    eng::Ref<eng::GameObject> m_claimX5Holder;

    void Reflect(eng::Fields& f) override;
    bool IsModalUI() const override { return true; }

    // Shows the group that fits and enables the page.
    void ShowUI(bool haveCoin);
    void OnButtonClicked(eng::Button& button) override;
};
