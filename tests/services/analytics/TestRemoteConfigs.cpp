// The remote configuration as the remote update reads it: ready only after the
// service answered, values by key, the caller's default for a missing key.
#include "services/analytics/Analytics.h"
#include "tests/services/analytics/AnalyticsTestSupport.h"

using namespace analyticstest;

TEST_F(AnalyticsTest, RemoteValuesAreReadyOnlyAfterTheServiceAnswered)
{
    LoopbackCollector collector;
    collector.SetRemoteConfigs({{{"key", "ad_on"}, {"value", "1"}}, {{"key", "first_ad"}, {"value", "30"}},
                                {{"key", "freq_ad"}, {"value", 45}}});
    collector.SetMode(CollectorMode::Stall);
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    Pz::AnalyticsConfig config = TestConfig(collector.Origin(), m_dir, web.get());
    config.requestTimeoutSeconds = 5.0f;
    Pz::AnalyticsClient client(config);
    PumpUntil(client, *web, [] { return false; }, 0.2);
    EXPECT_FALSE(client.IsRemoteConfigsReady());
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("ad_on", "0"), "0");

    collector.ReleaseStalled();
    ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.IsRemoteConfigsReady(); }));
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("ad_on", "0"), "1");
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("first_ad", "90"), "30");
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("freq_ad", "60"), "45"); // a number comes back as its text
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("missing", "dflt"), "dflt");
    EXPECT_TRUE(collector.Problems().empty());
}

TEST_F(AnalyticsTest, AnEmptyConfigurationIsReadyAndGivesEveryDefault)
{
    LoopbackCollector collector;
    collector.SetRemoteConfigs(nlohmann::json::array());
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    Pz::AnalyticsClient client(TestConfig(collector.Origin(), m_dir, web.get()));
    ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.IsRemoteConfigsReady(); }));
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("ad_on", "0"), "0");
    EXPECT_EQ(client.GetRemoteConfigsValueAsString("first_ad", "90"), "90");
}

TEST_F(AnalyticsTest, TheHashOfTheLastConfigurationGoesWithTheNextRequest)
{
    LoopbackCollector collector;
    collector.SetRemoteConfigs({{{"key", "ad_on"}, {"value", "1"}}});
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    for (int run = 0; run < 2; ++run) {
        Pz::AnalyticsClient client(TestConfig(collector.Origin(), m_dir, web.get()));
        ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.IsRemoteConfigsReady(); }));
    }
    std::vector<std::string> queries;
    for (const std::string& t : collector.Targets())
        if (t.rfind("/remote_configs/v1/init?", 0) == 0)
            queries.push_back(t);
    ASSERT_EQ(queries.size(), 2u);
    const auto hashOf = [](const std::string& q) { return q.substr(q.find("configs_hash=") + 13); };
    EXPECT_EQ(hashOf(queries[0]), "");
    EXPECT_NE(hashOf(queries[1]), "");
    EXPECT_NE(queries[1].find("game_key=" + std::string(LoopbackCollector::SANDBOX_GAME_KEY)), std::string::npos);
}

TEST_F(AnalyticsTest, InitializeInstallsTheClientAsTheRemoteConfigurationSource)
{
    Pz::AnalyticsConfig config = TestConfig("https://127.0.0.1:1", m_dir, nullptr);
    config.gameKey.clear();
    config.secretKey.clear();
    Pz::Analytics::Initialize(config);
    ASSERT_NE(Pz::PzRemoteConfigSource::s_installed, nullptr);
    EXPECT_EQ(Pz::PzRemoteConfigSource::s_installed, Pz::Analytics::Client());
    EXPECT_FALSE(Pz::PzRemoteConfigSource::s_installed->IsRemoteConfigsReady());
    Pz::Analytics::NewProgressionEvent(Pz::ProgressionStatus::Start, "Level-001");
    Pz::Analytics::NewCrossPromotionEvent("otherapp");
    EXPECT_EQ(Pz::Analytics::Client()->QueuedCount(), 3u);
    Pz::Analytics::Shutdown();
    EXPECT_EQ(Pz::PzRemoteConfigSource::s_installed, nullptr);
    EXPECT_EQ(Pz::Analytics::Client(), nullptr);
    Pz::Analytics::NewProgressionEvent(Pz::ProgressionStatus::Start, "Level-001"); // ignored, no crash
}
