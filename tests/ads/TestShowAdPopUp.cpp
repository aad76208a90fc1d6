// The "Showing Ads!" pop-up: its 3-2-1 countdown and thank-you lines, and when it opens
// and closes around the interstitial it shows.
#include "tests/ads/AdsTestSupport.h"

#include "ads/PzShowAdPopUp.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGraphic.h"

namespace {

using adstest::AdsTest;
using Pz::PzShowAdPopUp;

class ShowAdPopUpTest : public AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        m_ads = Boot();
        m_popup = PzShowAdPopUp::i.Get();
        ASSERT_NE(m_popup, nullptr) << "made when the handler starts";
    }
    std::string Count() const { return m_popup->m_countText ? m_popup->m_countText->text() : ""; }
    void LoadInterstitial() { adstest::Fill(*m_sdk->Last("interstitial")); }

    Pz::PzAdsHandler* m_ads = nullptr;
    PzShowAdPopUp* m_popup = nullptr;
};

TEST_F(ShowAdPopUpTest, CountsDownThenThanksInRotation)
{
    struct Case {
        float timer;
        const char* text;
    };
    const Case cases[] = {{0.0f, "3"}, {0.29f, "3"}, {0.3f, "2"}, {0.59f, "2"}, {0.6f, "1"}, {0.9f, "Thank you SOOOO much."}};
    for (const Case& c : cases) {
        m_popup->m_timer = c.timer;
        m_popup->UpdateCountText();
        EXPECT_EQ(Count(), c.text) << c.timer;
    }
    m_popup->m_timer = 1.0f;
    m_popup->UpdateCountText(); // once per showing
    EXPECT_EQ(Count(), "Thank you SOOOO much.");
    EXPECT_EQ(m_popup->GetThankString(), "We appreciate the support.");
    EXPECT_EQ(m_popup->GetThankString(), "Have a nice day.");
    EXPECT_EQ(m_popup->GetThankString(), "Thank you SOOOO much.");
}

TEST_F(ShowAdPopUpTest, OpensOnlyWithAnInterstitialAndThePacingOrForce)
{
    EXPECT_FALSE(PzShowAdPopUp::ShowAd("", true)); // nothing loaded
    LoadInterstitial();
    SetClock(0.0f);
    m_ads->OnFirstPlay();
    EXPECT_FALSE(PzShowAdPopUp::ShowAd("", false)); // the pacing says no
    EXPECT_FALSE(m_popup->IsEnabled());
}

TEST_F(ShowAdPopUpTest, ForcedItShowsTheAdAtOnceBehindAnInvisibleBlocker)
{
    LoadInterstitial();
    ASSERT_TRUE(PzShowAdPopUp::ShowAd("", true));
    EXPECT_FALSE(m_popup->m_holder->activeSelf());
    EXPECT_FLOAT_EQ(m_popup->m_darkBG->color().a, PzShowAdPopUp::HIDDEN_BACKDROP_ALPHA);
    EXPECT_EQ(m_popup->m_showAdsText->text(), "Showing Ads!");
    eng::Engine::RunFrames(1);
    EXPECT_TRUE(m_popup->m_adShown);
    auto ad = m_sdk->Last("interstitial");
    EXPECT_EQ(ad->shows, 1);
    ad->events.onOpening(); // no longer "showing": the pop-up closes
    eng::Engine::RunFrames(1);
    EXPECT_FALSE(m_popup->IsEnabled());
    EXPECT_EQ(CountLogged("ResetICount 400"), 1);
}

TEST_F(ShowAdPopUpTest, WithTheCountdownTheAdComesAfterItAndTheBackdropIsKept)
{
    LoadInterstitial();
    SetClock(100.0f); // well past the first-ad threshold
    const glm::vec4 dark = m_popup->m_darkCol;
    ASSERT_TRUE(PzShowAdPopUp::ShowAd("", false));
    EXPECT_TRUE(m_popup->m_holder->activeSelf());
    EXPECT_EQ(m_popup->m_darkBG->color(), dark);
    eng::Engine::RunFrames(60); // one second: still counting
    EXPECT_EQ(m_sdk->Last("interstitial")->shows, 0);
    eng::Engine::RunFrames(20);
    EXPECT_EQ(m_sdk->Last("interstitial")->shows, 1);
}

} // namespace
