#pragma once
// UIPzCrossPromotionBanner: a small looping video of one of the maker's other games in
// a corner of the screen, cycling through the apps; a tap opens the shown app's store
// page (the maker's page when there is none). PzCPVideoMarker keeps the video on a
// marker of the caller's interface.
#include "services/PzCrossPromotionHandler.h"
#include "ui/UIPage.h"

#include <array>
#include <optional>

namespace eng {
class Canvas;
class RectTransform;
class Transform;
} // namespace eng

namespace Pz {

class PzStreamVideo;

class UIPzCrossPromotionBanner : public UIPage {
public:
    enum class POS : int32_t { TL = 0, BL = 1, BR = 2, TR = 3, COUNT = 4 };
    static constexpr const char* MARKER_NAMES[4] = {"TLMarker", "BLMarker", "BRMarker", "TRMarker"};

    static inline eng::Ref<UIPzCrossPromotionBanner> instance;

    std::optional<AppInfo> m_showingApp;
    int m_nAppCounter = 0;
    POS m_plusBTPos = POS::TL;
    std::array<eng::Ref<eng::RectTransform>, 4> m_plusMarkers;
    eng::Ref<eng::GameObject> m_videoHolder;
    eng::Ref<PzStreamVideo> m_videoPlayer;

    // Opens the banner in a corner with the holder at offset from it; false without a page.
    static bool ShowCrossPromotion(POS pos, const glm::vec3& offset);
    // At the top left, with the holder at the scene position ppos.
    static bool ShowCrossPromotion(const glm::vec3& ppos);
    static void HideCrossPromotion();
    static eng::Transform* GetVideoTransform();
    static bool IsHaveCrossPromotion();
    bool IsShowing() const { return IsEnabled(); }
    // The next app that is not installed (or none), its video playing.
    void NextApp();

    void OnButtonClicked(eng::Button& button) override;
    void SetUp(bool editor) override;
    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void OnDestroy() override;

private:
    void ShowApp();
};

class PzCPVideoMarker : public eng::Behaviour {
public:
    eng::Ref<eng::Canvas> m_canvas; // whose camera maps the marker to the screen, or none

    void Reflect(eng::Fields& f) override;
    void LateUpdate() override;
};

} // namespace Pz
