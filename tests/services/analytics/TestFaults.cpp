// Every way the service can fail: the game goes on, events stay queued, the client
// retries with back-off, each kind of failure is logged once, and once the service
// answers properly the queue drains.
#include "tests/services/analytics/AnalyticsTestSupport.h"

#include <ctime>

using namespace analyticstest;

TEST_F(AnalyticsTest, EachFailingAnswerKeepsTheEventsAndIsLoggedOnce)
{
    struct Case {
        const char* what;
        CollectorMode mode;
    };
    const Case cases[] = {
        {"500", CollectorMode::Fail500},      {"not JSON", CollectorMode::Garbage},
        {"truncated", CollectorMode::Truncated}, {"huge", CollectorMode::Huge},
        {"slow", CollectorMode::Stall},       {"redirect elsewhere", CollectorMode::Redirect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        LoopbackCollector collector;
        ASSERT_TRUE(collector.Start());
        collector.SetMode(c.mode);
        auto web = WebTo(&collector);
        Pz::AnalyticsConfig config = TestConfig(collector.Origin(), m_dir, web.get());
        config.requestTimeoutSeconds = c.mode == CollectorMode::Stall ? 0.3f : 5.0f; // a timeout is the stall's failure only
        Pz::AnalyticsClient client(config);
        client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level-001");
        // Several tries, each failing the same way.
        PumpUntil(client, *web, [&] { return collector.Requests("init") >= 3; });
        EXPECT_GE(collector.Requests("init"), 3);
        EXPECT_EQ(client.QueuedCount(), 2u);
        EXPECT_FALSE(client.IsRemoteConfigsReady());
        EXPECT_EQ(LogLines("analytics: init failed"), 1);

        collector.ReleaseStalled();
        collector.SetMode(CollectorMode::Normal);
        ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.QueuedCount() == 0; }));
        EXPECT_EQ(CountEvents(collector.Events(), "progression", "Start:Level-001"), 1);
        EXPECT_TRUE(collector.Problems().empty());
        EXPECT_TRUE(client.IsRemoteConfigsReady());
    }
}

TEST_F(AnalyticsTest, AFailedBatchStaysQueuedAndGoesOutOnceTheServiceRecovers)
{
    LoopbackCollector collector;
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    Pz::AnalyticsClient client(TestConfig(collector.Origin(), m_dir, web.get()));
    ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.IsRemoteConfigsReady() && client.QueuedCount() == 0; }));
    collector.SetMode(CollectorMode::Truncated); // the answer to the batch breaks off
    client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level-002");
    PumpUntil(client, *web, [&] { return collector.Requests("events") >= 4; });
    EXPECT_EQ(client.QueuedCount(), 1u);
    collector.SetMode(CollectorMode::Normal);
    ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.QueuedCount() == 0; }));
    EXPECT_EQ(CountEvents(collector.Events(), "progression", "Start:Level-002"), 1);
}

TEST_F(AnalyticsTest, NoNetworkARefusedCertificateOrWrongKeysSendNothingAndKeepEverything)
{
    LoopbackCollector otherHost(LoopbackCollector::SANDBOX_GAME_KEY, LoopbackCollector::SANDBOX_SECRET_KEY,
                                "collector.invalid");
    ASSERT_TRUE(otherHost.Start());
    LoopbackCollector otherSecret(LoopbackCollector::SANDBOX_GAME_KEY, std::string(40, '7'));
    ASSERT_TRUE(otherSecret.Start());
    struct Case {
        const char* what;
        LoopbackCollector* server; // the one the back end reaches, or none
        const char* logged;
    };
    const Case cases[] = {
        {"no network", nullptr, "init failed: offline"},
        {"certificate for another host", &otherHost, "init failed: TLS failed"},
        {"wrong secret", &otherSecret, "init failed: refused (HTTP 401)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        auto web = WebTo(c.server);
        const std::string host = c.server ? c.server->Origin() : "https://127.0.0.1:1";
        Pz::AnalyticsClient client(TestConfig(host, m_dir, web.get()));
        client.AddProgressionEvent(Pz::ProgressionStatus::Fail, "Level-004");
        PumpUntil(client, *web, [] { return false; }, 0.4);
        EXPECT_GE(client.QueuedCount(), 2u);
        EXPECT_FALSE(client.IsRemoteConfigsReady());
        EXPECT_EQ(LogLines(c.logged), 1);
        client.Shutdown();
    }
    EXPECT_EQ(otherHost.Requests("init"), 0); // refused before any request
    EXPECT_TRUE(otherHost.Events().empty());
    EXPECT_TRUE(otherSecret.Events().empty());
}

TEST_F(AnalyticsTest, MalformedKeysOrAPlainHttpHostKeepTheClientLocal)
{
    eng::NullWebBackend web;
    struct Case {
        const char* what;
        std::string host, gameKey, secret;
    };
    const Case cases[] = {
        {"short game key", "https://127.0.0.1:1", "abc", LoopbackCollector::SANDBOX_SECRET_KEY},
        {"secret with symbols", "https://127.0.0.1:1", LoopbackCollector::SANDBOX_GAME_KEY, std::string(39, 'a') + "/"},
        {"http host", "http://127.0.0.1:1", LoopbackCollector::SANDBOX_GAME_KEY, LoopbackCollector::SANDBOX_SECRET_KEY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pz::AnalyticsConfig config = TestConfig(c.host, m_dir, &web);
        config.gameKey = c.gameKey;
        config.secretKey = c.secret;
        Pz::AnalyticsClient client(config);
        client.Update();
        EXPECT_FALSE(client.sending());
        EXPECT_EQ(web.PendingCount(), 0u);
    }
}

TEST_F(AnalyticsTest, ACollectionSwitchedOffByTheServiceSendsNoEvents)
{
    LoopbackCollector collector;
    collector.SetEnabled(false);
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    Pz::AnalyticsClient client(TestConfig(collector.Origin(), m_dir, web.get()));
    client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level-001");
    PumpUntil(client, *web, [] { return false; }, 0.3);
    EXPECT_FALSE(client.enabled());
    EXPECT_EQ(collector.Requests("init"), 1);
    EXPECT_EQ(collector.Requests("events"), 0);
    EXPECT_EQ(client.QueuedCount(), 2u);
}

TEST_F(AnalyticsTest, ARemoteConfigurationThatNeverComesHoldsNoEventsBack)
{
    LoopbackCollector collector;
    collector.SetRemoteConfigsMissing(true);
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    Pz::AnalyticsClient client(TestConfig(collector.Origin(), m_dir, web.get()));
    client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level-001");
    ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.QueuedCount() == 0 && collector.Requests("remote_configs") >= 3; }));
    EXPECT_FALSE(client.IsRemoteConfigsReady());
    EXPECT_EQ(CountEvents(collector.Events(), "progression", "Start:Level-001"), 1);
    EXPECT_EQ(LogLines("remote configuration failed: HTTP 404"), 1);
}

TEST_F(AnalyticsTest, AFailingServiceIsAskedLessAndLessOften)
{
    LoopbackCollector collector;
    collector.SetMode(CollectorMode::Fail500);
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    Pz::AnalyticsConfig config = TestConfig(collector.Origin(), m_dir, web.get());
    config.backoffStartSeconds = 0.05f;
    config.backoffMaxSeconds = 0.4f;
    Pz::AnalyticsClient client(config);
    PumpUntil(client, *web, [] { return false; }, 1.0);
    // Tries at about 0, 0.05, 0.15, 0.35 and 0.75 s; a client asking every frame would
    // have asked hundreds of times.
    EXPECT_GE(collector.Requests("init"), 2);
    EXPECT_LE(collector.Requests("init"), 6);
    EXPECT_EQ(LogLines("init failed: HTTP 500"), 1);
}

TEST_F(AnalyticsTest, AQueuedEventTheServiceRefusesIsDroppedAloneAndTheRestGoesOut)
{
    {
        // Rows as a damaged or older queue file might hold them.
        Pz::AnalyticsQueue queue;
        ASSERT_TRUE(queue.Open((m_dir / "analytics.sqlite3").string()));
        Pz::EventAnnotations a;
        a.userId = "someone";
        a.sessionId = Pz::AnalyticsEvents::NewUuid();
        a.osVersion = "linux 6.1";
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        queue.Push(Pz::AnalyticsEvents::Design(a, now, "Good:1", std::nullopt), 100);
        queue.Push(R"({"category":"bogus"})", 100);
        queue.Push("not json at all", 100);
        queue.Push(Pz::AnalyticsEvents::Design(a, now, "Good:2", 3.5), 100);
    }
    LoopbackCollector collector;
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    Pz::AnalyticsClient client(TestConfig(collector.Origin(), m_dir, web.get()));
    ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.QueuedCount() == 0; }));
    const auto events = collector.Events();
    EXPECT_EQ(CountEvents(events, "design", "Good:1"), 1);
    EXPECT_EQ(CountEvents(events, "design", "Good:2"), 1);
    EXPECT_EQ(CountEvents(events, "user"), 1);
    for (const std::string& p : collector.Problems())
        EXPECT_NE(p.find("bogus"), std::string::npos) << p;
    EXPECT_EQ(LogLines("refused an event"), 1);
    EXPECT_EQ(LogLines("not a JSON object"), 1);
}

// The queue keeps its statements between uses: rows and state still go in and out in
// order across reads left half way, and closing really lets go of the file (the log of a
// WAL database goes with its last connection), so a reopened queue finds everything.
TEST_F(AnalyticsTest, AQueueKeepsItsRowsAndStateAcrossReuseAndReopening)
{
    const std::string path = (m_dir / "analytics.sqlite3").string();
    {
        Pz::AnalyticsQueue queue;
        ASSERT_TRUE(queue.Open(path));
        for (int i = 0; i < 5; ++i)
            queue.Push("{\"n\":" + std::to_string(i) + "}", 4); // the first one goes
        ASSERT_EQ(queue.Oldest(1, 1000).size(), 1u); // a read left half way
        const auto rows = queue.Oldest(10, 1000);
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows.front().event, "{\"n\":1}");
        queue.Remove(rows[0].id, rows[1].id);
        queue.SetState("user", "a");
        queue.SetState("user", "b");
        queue.SetState("gone", "x");
        queue.DeleteState("gone");
        EXPECT_EQ(queue.GetState("user"), "b");
        queue.Close();
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << "the connection stayed open";
    }
    Pz::AnalyticsQueue queue;
    ASSERT_TRUE(queue.Open(path));
    EXPECT_EQ(queue.Count(), 2u);
    const auto rows = queue.Oldest(10, 1000);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].event, "{\"n\":3}");
    EXPECT_EQ(rows[1].event, "{\"n\":4}");
    EXPECT_EQ(queue.GetState("user"), "b");
    EXPECT_EQ(queue.GetState("gone", "none"), "none");
}
