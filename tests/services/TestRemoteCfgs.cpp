// The remote update through a fake analytics source: not ready, empty, given values,
// once per run, bad and absurd values; and the stored values a later run starts from.
#include "tests/ads/AdsTestSupport.h"

#include "services/PzGARemoteCfgs.h"
#include "services/PzRemoteCfgs.h"
#include "services/PzRemoteConfigSource.h"

#include <map>

namespace {

using Pz::PzGARemoteCfgs;
using Pz::PzRemoteCfgs;

class FakeSource final : public Pz::PzRemoteConfigSource {
public:
    bool ready = false;
    std::map<std::string, std::string> values;
    bool IsRemoteConfigsReady() const override { return ready; }
    std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& fallback) const override
    {
        const auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
};

class RemoteCfgsTest : public adstest::AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        PzGARemoteCfgs::m_isUpdate = false;
        Pz::PzRemoteConfigSource::s_installed = &m_source;
        m_ads = Boot();
        m_sdk->initComplete();
        m_sdk->DrainMainThread();
        adstest::Fill(*m_sdk->Last("banner"));
        m_sdk->DrainMainThread();
        m_ads->ShowBanner();
    }
    void TearDown() override
    {
        Pz::PzRemoteConfigSource::s_installed = nullptr;
        PzGARemoteCfgs::m_isUpdate = false;
        AdsTest::TearDown();
    }
    int BannerHides() const { return m_sdk->Last("banner")->hides; }

    FakeSource m_source;
    Pz::PzAdsHandler* m_ads = nullptr;
};

TEST_F(RemoteCfgsTest, NothingChangesUntilTheServiceIsReady)
{
    for (Pz::PzRemoteConfigSource* source : {static_cast<Pz::PzRemoteConfigSource*>(nullptr),
                                             static_cast<Pz::PzRemoteConfigSource*>(&m_source)}) {
        Pz::PzRemoteConfigSource::s_installed = source;
        PzGARemoteCfgs::UpdateConfigs();
        EXPECT_FALSE(PzGARemoteCfgs::m_isUpdate);
        EXPECT_EQ(PzRemoteCfgs::GetFirstAdSeconds(), 40);
        EXPECT_EQ(PzRemoteCfgs::GetAdFequencySeconds(), 40);
        EXPECT_FALSE(m_ads->NoBanner);
        EXPECT_FALSE(m_ads->NoInterstitial);
    }
}

TEST_F(RemoteCfgsTest, AnEmptyConfigurationUsesTheDefaultsAndSwitchesAdsOff)
{
    m_source.ready = true;
    const int hides = BannerHides();
    PzGARemoteCfgs::UpdateConfigs();
    EXPECT_EQ(PzRemoteCfgs::GetFirstAdSeconds(), 90);
    EXPECT_EQ(PzRemoteCfgs::GetAdFequencySeconds(), 60);
    EXPECT_TRUE(m_ads->NoBanner);
    EXPECT_TRUE(m_ads->NoInterstitial);
    EXPECT_FALSE(m_ads->NoVideo);
    EXPECT_EQ(BannerHides(), hides + 1);
    EXPECT_FALSE(PzGARemoteCfgs::IsAdOn());
}

TEST_F(RemoteCfgsTest, GivenValuesAreStoredLoggedAndRestartTheClock)
{
    m_source.ready = true;
    m_source.values = {{"ad_on", "1"}, {"first_ad", "30"}, {"freq_ad", "45"}};
    SetClock(77.0f);
    PzGARemoteCfgs::UpdateConfigs();
    EXPECT_EQ(PzRemoteCfgs::GetFirstAdSeconds(), 30);
    EXPECT_EQ(PzRemoteCfgs::GetAdFequencySeconds(), 45);
    EXPECT_EQ(PzGARemoteCfgs::GetFirstAd(), 30);
    EXPECT_EQ(PzGARemoteCfgs::GetFreqAd(), 45);
    EXPECT_TRUE(PzGARemoteCfgs::IsAdOn());
    EXPECT_FALSE(m_ads->NoBanner);
    EXPECT_TRUE(Logged("ad_on 1"));
    EXPECT_TRUE(Logged("first_ad 30"));
    EXPECT_TRUE(Logged("freq_ad 45"));
    EXPECT_TRUE(Logged("ResetICount 450"));
    EXPECT_EQ(m_ads->m_lastAdsTime, 77);

    m_source.values = {{"ad_on", "0"}, {"first_ad", "5"}, {"freq_ad", "5"}};
    PzGARemoteCfgs::UpdateConfigs(); // once per run
    EXPECT_EQ(PzRemoteCfgs::GetFirstAdSeconds(), 30);
    EXPECT_FALSE(m_ads->NoBanner);
}

TEST_F(RemoteCfgsTest, BadAndAbsurdValues)
{
    struct Case {
        std::string firstAd;
        bool applied;
        int stored; // first_ad_seconds after the call
    };
    const Case cases[] = {
        {"abc", false, 40},         {"", false, 40},  {"12x", false, 40}, {"99999999999", false, 40},
        {"-5", true, 0},            {"0", true, 0},   {" 25 ", true, 25}, {"1000000000", true, 1000000000},
    };
    m_source.ready = true;
    for (const Case& c : cases) {
        eng::Prefs::DeleteAll();
        PzGARemoteCfgs::m_isUpdate = false;
        m_errors.clear();
        m_source.values = {{"ad_on", "1"}, {"first_ad", c.firstAd}, {"freq_ad", "60"}};
        PzGARemoteCfgs::UpdateConfigs();
        EXPECT_EQ(PzGARemoteCfgs::m_isUpdate, c.applied) << c.firstAd;
        EXPECT_EQ(PzRemoteCfgs::GetFirstAdSeconds(), c.stored) << c.firstAd;
        EXPECT_EQ(PzRemoteCfgs::GetAdFequencySeconds(), c.applied ? 60 : 40) << c.firstAd;
        EXPECT_TRUE(m_errors.empty());
    }
}

TEST_F(RemoteCfgsTest, StoredValuesHoldFromTheFirstFrameOfTheNextRun)
{
    m_source.ready = true;
    m_source.values = {{"ad_on", "1"}, {"first_ad", "20"}, {"freq_ad", "25"}};
    PzGARemoteCfgs::UpdateConfigs();
    // A new run: the service has not answered yet.
    PzGARemoteCfgs::m_isUpdate = false;
    m_source.ready = false;
    PzGARemoteCfgs::UpdateConfigs();
    EXPECT_EQ(PzRemoteCfgs::GetFirstAdSeconds(), 20);
    EXPECT_EQ(PzRemoteCfgs::GetAdFequencySeconds(), 25);
}

TEST_F(RemoteCfgsTest, InitCopiesTheStoredRemoteValues)
{
    eng::Prefs::SetInt("first_ad", 70);
    PzGARemoteCfgs::Init();
    EXPECT_EQ(PzRemoteCfgs::GetFirstAdLevel(), 1000000);
    EXPECT_EQ(PzRemoteCfgs::GetAdFequencyLevels(), 1000000);
    EXPECT_EQ(PzRemoteCfgs::GetFirstAdSeconds(), 70);
    EXPECT_EQ(PzRemoteCfgs::GetAdFequencySeconds(), 60);
    EXPECT_TRUE(m_ads->NoBanner); // "ad_on" was never stored: off
    EXPECT_EQ(PzRemoteCfgs::GetRatingPopUp(), 2);
    EXPECT_EQ(PzRemoteCfgs::GetPleaseRatePopUp(), 5);
}

} // namespace
