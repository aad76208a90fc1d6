#pragma once
// PzShowAdPopUp: the "Showing Ads!" page: a 3-2-1 countdown, then an interstitial, then
// a thank-you line. Its template is "UIs/ShowAdCanvas"; the instance is made when the ad
// handler starts and kept across scene loads.
#include "engine/core/Ref.h"
#include "ui/UIPage.h"

#include <glm/glm.hpp>

#include <string>

namespace eng {
class GameObject;
class TextGraphic;
} // namespace eng

namespace Pz {

class PzShowAdPopUp : public UIPage {
public:
    static constexpr float COUNT_TIME = 0.9f;
    static constexpr float OPEN_SECONDS = 1.25f;   // countdown shown before the ad
    static constexpr float THANK_SECONDS = 3.0f;   // the ad's longest stay under the popup
    static constexpr float HIDDEN_BACKDROP_ALPHA = 0.0001f;
    static constexpr const char* TEMPLATE = "UIs/ShowAdCanvas";

    static inline eng::Ref<PzShowAdPopUp> i;

    eng::Ref<eng::GameObject> m_holder;
    eng::Ref<eng::TextGraphic> m_showAdsText;
    eng::Ref<eng::TextGraphic> m_countText;
    bool m_adShown = false;
    float m_timeSinceAdShown = 0.0f;
    glm::vec4 m_darkCol{0.0f};
    bool m_changedText = false;
    int m_thankCount = 0;

    static PzShowAdPopUp* I();
    static void Init() { (void)I(); }
    static bool ShowAd(const std::string& s, bool forceShow);

    void UpdateCountText();
    void UpdateThankText();
    std::string GetThankString();

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace Pz
