// What the client sends, and that every queued event reaches the service exactly once:
// from a run online, from a run offline followed by one online, and from a run killed
// after it queued an event.
#include "tests/services/analytics/AnalyticsTestSupport.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace analyticstest;

namespace {

// Rows of the queue file, as support would read them with sqlite3.
std::vector<nlohmann::json> QueuedRows(const std::filesystem::path& file)
{
    std::vector<nlohmann::json> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT event FROM events ORDER BY id", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            rows.push_back(nlohmann::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace

TEST_F(AnalyticsTest, AnAttemptAtALevelArrivesSignedGzippedAndWellFormed)
{
    LoopbackCollector collector;
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    Pz::AnalyticsClient client(TestConfig(collector.Origin(), m_dir, web.get()));
    ASSERT_TRUE(client.sending());
    client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level-001");
    client.AddProgressionEvent(Pz::ProgressionStatus::Fail, "Level-001");
    client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level-001");
    client.AddProgressionEvent(Pz::ProgressionStatus::Complete, "Level-001");
    client.AddDesignEvent("Game_CR_otherapp");

    ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.QueuedCount() == 0; }));
    EXPECT_TRUE(collector.Problems().empty()) << collector.Problems().front();
    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0]["category"], "user");
    EXPECT_EQ(events[1]["event_id"], "Start:Level-001");
    EXPECT_FALSE(events[1].contains("attempt_num"));
    EXPECT_EQ(events[2]["event_id"], "Fail:Level-001");
    EXPECT_EQ(events[2]["attempt_num"], 1);
    EXPECT_EQ(events[4]["event_id"], "Complete:Level-001");
    EXPECT_EQ(events[4]["attempt_num"], 2);
    EXPECT_EQ(events[5]["event_id"], "Game_CR_otherapp");
    for (const auto& e : events) {
        EXPECT_EQ(e["session_id"], client.annotations().sessionId);
        EXPECT_EQ(e["user_id"], client.annotations().userId);
    }
    EXPECT_EQ(collector.Requests("init"), 1);
    EXPECT_EQ(collector.Requests("remote_configs"), 1);
    for (const std::string& target : collector.Targets())
        EXPECT_EQ(target.find(LoopbackCollector::SANDBOX_SECRET_KEY), std::string::npos) << target;
}

TEST_F(AnalyticsTest, WithoutKeysEveryEventStaysInTheQueueFileAsTheServiceWouldReceiveIt)
{
    eng::NullWebBackend web;
    {
        Pz::AnalyticsConfig config = TestConfig("https://127.0.0.1:1", m_dir, &web);
        config.gameKey.clear();
        config.secretKey.clear();
        Pz::AnalyticsClient client(config);
        EXPECT_FALSE(client.sending());
        client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level-003");
        client.AddProgressionEvent(Pz::ProgressionStatus::Complete, "Level-003");
        for (int i = 0; i < 10; ++i) {
            web.Pump();
            client.Update();
        }
        EXPECT_EQ(web.PendingCount(), 0u);
        client.Shutdown();
    }
    const auto rows = QueuedRows(m_dir / "analytics.sqlite3");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1]["event_id"], "Start:Level-003");
    EXPECT_EQ(rows[2]["event_id"], "Complete:Level-003");
    EXPECT_EQ(rows[3]["category"], "session_end");
    for (const auto& r : rows)
        EXPECT_EQ(LoopbackCollector::CheckEvent(r), "") << r.dump();
    EXPECT_EQ(LogLines("no keys set"), 1);
}

TEST_F(AnalyticsTest, ARunOfflineThenARunOnlineDeliversTheOfflineEventsExactlyOnce)
{
    std::string offlineSession;
    {
        eng::NullWebBackend offline;
        Pz::AnalyticsClient client(TestConfig("https://127.0.0.1:1", m_dir, &offline));
        offlineSession = client.annotations().sessionId;
        client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level-001");
        client.AddProgressionEvent(Pz::ProgressionStatus::Complete, "Level-001");
        for (int i = 0; i < 20; ++i) {
            offline.Pump();
            client.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        client.Shutdown();
        EXPECT_EQ(client.QueuedCount(), 4u);
    }
    LoopbackCollector collector;
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    for (int run = 0; run < 2; ++run) {
        Pz::AnalyticsConfig config = TestConfig(collector.Origin(), m_dir, web.get());
        Pz::AnalyticsClient client(config);
        ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.QueuedCount() == 0; }));
        // More frames: nothing is sent twice.
        PumpUntil(client, *web, [] { return false; }, 0.2);
        client.Shutdown();
    }
    const auto events = collector.Events();
    EXPECT_TRUE(collector.Problems().empty());
    EXPECT_EQ(CountEvents(events, "progression", "Start:Level-001"), 1);
    EXPECT_EQ(CountEvents(events, "progression", "Complete:Level-001"), 1);
    EXPECT_EQ(CountEvents(events, "user"), 3);        // the offline run and both online runs
    EXPECT_EQ(CountEvents(events, "session_end"), 2); // the offline run and the first online run
    int offlineEvents = 0;
    for (const auto& e : events)
        offlineEvents += e["session_id"] == offlineSession;
    EXPECT_EQ(offlineEvents, 4);
}

TEST_F(AnalyticsTest, AnEventQueuedByAKilledProcessIsDeliveredByTheNextRunWithItsSessionClosed)
{
    // The child must not share the collector's threads: fork first.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        eng::NullWebBackend offline;
        Pz::AnalyticsClient client(TestConfig("https://127.0.0.1:1", m_dir, &offline));
        client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level-007");
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    LoopbackCollector collector;
    ASSERT_TRUE(collector.Start());
    auto web = WebTo(&collector);
    Pz::AnalyticsClient client(TestConfig(collector.Origin(), m_dir, web.get()));
    ASSERT_TRUE(PumpUntil(client, *web, [&] { return client.QueuedCount() == 0; }));
    const auto events = collector.Events();
    EXPECT_TRUE(collector.Problems().empty());
    ASSERT_EQ(CountEvents(events, "progression", "Start:Level-007"), 1);
    std::string killedSession;
    for (const auto& e : events)
        if (e.value("event_id", "") == "Start:Level-007")
            killedSession = e["session_id"];
    int closed = 0;
    for (const auto& e : events)
        closed += e["category"] == "session_end" && e["session_id"] == killedSession;
    EXPECT_EQ(closed, 1);
    EXPECT_NE(killedSession, client.annotations().sessionId);
    EXPECT_EQ(client.annotations().sessionNum, 2);
}

TEST_F(AnalyticsTest, AFullQueueDropsItsOldestEventsAndSaysSoOnce)
{
    eng::NullWebBackend web;
    Pz::AnalyticsConfig config = TestConfig("https://127.0.0.1:1", m_dir, &web);
    config.gameKey.clear();
    config.secretKey.clear();
    config.maxQueuedEvents = 5;
    Pz::AnalyticsClient client(config);
    for (int i = 1; i <= 12; ++i)
        client.AddDesignEvent("Step:" + std::to_string(i));
    EXPECT_EQ(client.QueuedCount(), 5u);
    const auto rows = QueuedRows(m_dir / "analytics.sqlite3");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front()["event_id"], "Step:8");
    EXPECT_EQ(rows.back()["event_id"], "Step:12");
    EXPECT_EQ(LogLines("oldest are dropped"), 1);
}

TEST_F(AnalyticsTest, EventIdsTheServiceWouldRefuseAreNotRecorded)
{
    eng::NullWebBackend web;
    Pz::AnalyticsConfig config = TestConfig("https://127.0.0.1:1", m_dir, &web);
    config.gameKey.clear();
    config.secretKey.clear();
    Pz::AnalyticsClient client(config);
    const size_t before = client.QueuedCount();
    client.AddDesignEvent("Game_CR_bad/app");
    client.AddDesignEvent("a:b:c:d:e:f");
    client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level:001");
    client.AddProgressionEvent(Pz::ProgressionStatus::Start, "");
    EXPECT_EQ(client.QueuedCount(), before);
    EXPECT_EQ(LogLines("not a valid event id"), 2); // one line per kind
}
