#pragma once
// UIPzCrossPromotion: the full-screen offer of one of the maker's other games, shown at
// the tenth request and then every fifth (apps already installed are skipped), with
// the app's video playing. A tap on the offer opens the app's store page.
#include "services/PzCrossPromotionHandler.h"
#include "ui/UIPage.h"

namespace Pz {

class PzStreamVideo;

class UIPzCrossPromotion : public UIPage {
public:
    static inline eng::Ref<UIPzCrossPromotion> instance;

    AppInfo m_showingApp;
    int m_nAppCounter = 0;
    int m_nRemainning = 10;
    eng::Ref<PzStreamVideo> m_videoPlayer; // plays the offered app's video

    // One request; true when the offer opened.
    bool ShowCrossPromotion();
    static bool IsHaveCrossPromotion();
    static bool IsAppInstalled(const std::string& bundleID) { return PzCrossPromotionHandler::IsAppInstalled(bundleID); }

    bool IsModalUI() const override { return true; }
    void OnButtonClicked(eng::Button& button) override;
    void OnBackButtonDown() override;
    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void OnDestroy() override;
};

} // namespace Pz
