#pragma once
// UIDailyRewardList: the modal daily gift page. Opened by the daily check
// (UIDailyRewardList::I with Enable(true)); offers the gift of the day reached and
// grants it on "CollectButton".
#include "ui/UIPage.h"

#include <string>
#include <vector>

namespace eng {
class TextGraphic;
}

class DailyRewardNode;
class TqResourcesManager;
struct Gift;

class UIDailyRewardList : public UIPage {
public:
    static inline eng::Ref<UIDailyRewardList> I;

    eng::Ref<TqResourcesManager> m_rsManager; // the game manager's when not set
    eng::Ref<eng::TextGraphic> m_claimText;   // on the claim button (its parent)
    std::vector<eng::Ref<DailyRewardNode>> m_rewardNodes; // in day order
    std::string m_coinIcon = "ui/diamond";
    std::string m_bottleIcon;                 // its height is the reference height of pictures
    eng::Ref<eng::TextGraphic> m_currencyText; // not used
    int m_currentDayIndex = -1;               // the gift day on offer

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    bool IsModalUI() const override { return true; }
    void OnButtonClicked(eng::Button& button) override;

    // Fills the cells from the gift list and offers the day reached.
    void UpdateList();

private:
    TqResourcesManager* Resources() const;
};
