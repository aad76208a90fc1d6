#include "../ui/screens/ScreensTestSupport.h"

#include "ads/PzAdsHandler.h"
#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "services/UIPzRateMenu.h"
#include "services/UIPzRatePopup.h"

using namespace eng;
using namespace screenstest;
using Pz::UIPzRatePopup;

namespace {

class RatePromptTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        Settings::Set("game.store_link", "https://store.example/app?id={0}");
        Settings::Set("game.package_id", "com.example.vantrel");
        Application::openUrlHandler = [this](const std::string& url) { m_opened.push_back(url); };
        NewRun();
    }
    void TearDown() override
    {
        Application::openUrlHandler = nullptr;
        Time::timeScale = 1.0f;
        ScreensTest::TearDown();
    }
    // The pages as a fresh start of the game makes them: the per-run count starts at 0.
    void NewRun()
    {
        if (UIHandler* old = UIHandler::I())
            DestroyImmediate(&old->gameObject());
        UIPzRatePopup::RateCount = 0;
        ASSERT_NE(StartPages({}), nullptr);
        ASSERT_TRUE(UIPzRatePopup::_i);
    }
    // One request; whether a question came up (the page settles either way).
    static bool Ask()
    {
        const bool shown = UIPzRatePopup::ShowRatePopup();
        Settle();
        return shown;
    }
    static UIPzRatePopup& Popup() { return *UIPzRatePopup::_i.Get(); }
    static bool LikeShown() { return Shown(Popup().m_doYouLikeBar.Get()) && Popup().IsEnabled(); }
    static bool RateShown() { return Shown(Popup().m_rateBar.Get()) && Popup().IsEnabled(); }

    std::vector<std::string> m_opened;
};

TEST_F(RatePromptTest, LikeAtTheSecondRequestThenRateAtTheFifthAfterYesThenNeverAgain)
{
    EXPECT_FALSE(Ask());
    EXPECT_TRUE(Ask());
    EXPECT_TRUE(LikeShown());
    EXPECT_EQ(TextOf(&Popup().m_rateText.Get()->gameObject()), "Do you like Vantrel ?");
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_EQ(Prefs::GetInt(UIPzRatePopup::PZ_GAME_LIKE), 1);

    ASSERT_TRUE(Press("YesButton"));
    Settle();
    EXPECT_FALSE(Popup().IsEnabled());
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Prefs::GetInt(UIPzRatePopup::PZ_GAME_RATED), 0);

    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(Ask()) << "request " << i << " after the like question";
    EXPECT_TRUE(Ask());
    EXPECT_TRUE(RateShown());
    EXPECT_FALSE(Shown(Popup().m_doYouLikeBar.Get()));
    EXPECT_EQ(Prefs::GetInt(UIPzRatePopup::PZ_GAME_RATED), 1);

    ASSERT_TRUE(Press("RateButton"));
    Settle();
    EXPECT_EQ(m_opened, std::vector<std::string>{"https://store.example/app?id=com.example.vantrel"});
    EXPECT_EQ(Time::timeScale, 1.0f);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(Ask());
}

TEST_F(RatePromptTest, NoOnTheLikeQuestionEndsThePromptForGood)
{
    Ask();
    ASSERT_TRUE(Ask());
    ASSERT_TRUE(Press("ExitButton"));
    Settle();
    EXPECT_EQ(Prefs::GetInt(UIPzRatePopup::PZ_GAME_RATED), 1);
    EXPECT_TRUE(m_opened.empty());
    NewRun();
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(Ask());
}

TEST_F(RatePromptTest, ANewRunAfterTheLikeQuestionCountsAgainFromZero)
{
    Ask();
    ASSERT_TRUE(Ask());
    ASSERT_TRUE(Press("YesButton"));
    Settle();
    Ask();
    Ask(); // two of the five requests in this run
    NewRun();
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(Ask()) << "request " << i << " of the new run";
    EXPECT_TRUE(Ask());
    EXPECT_TRUE(RateShown());
}

TEST_F(RatePromptTest, TheRateMenuOpensTheStoreSwallowsTheNextInterstitialAndClosesOnBack)
{
    Pz::PzAdsHandler* ads = Pz::PzAdsHandler::Instance();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(Pz::UIPzRateMenu::instance);
    Pz::UIPzRateMenu& menu = *Pz::UIPzRateMenu::instance.Get();

    menu.Enable(true);
    Settle();
    BackKey();
    Settle();
    EXPECT_FALSE(menu.IsEnabled());
    EXPECT_FALSE(ads->IgnoreInterstitial);

    menu.Enable(true);
    Settle();
    ASSERT_TRUE(Press("RateButton"));
    Settle();
    EXPECT_FALSE(menu.IsEnabled());
    EXPECT_TRUE(ads->IgnoreInterstitial);
    EXPECT_EQ(m_opened.size(), 1u);
}

} // namespace
