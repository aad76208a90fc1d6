// The built game, headless, played by its bot: with no keys its events stay in the
// queue file; with keys and the loopback collector as its host, the events of the
// levels it played arrive signed and well formed.
#include "tests/services/analytics/AnalyticsTestSupport.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace analyticstest;

namespace {

// Runs the game; its output goes to a file in the data folder.
int RunGame(const std::filesystem::path& dir, const std::string& extra)
{
    const std::string command = std::string(VANTREL_GAME_BINARY) + " --headless --autoplay --data-dir '" + dir.string() +
                                "' " + extra + " > '" + (dir / "run.log").string() + "' 2>&1";
    return std::system(command.c_str());
}

std::vector<std::string> QueuedIds(const std::filesystem::path& file)
{
    std::vector<std::string> ids;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT json_extract(event, '$.category') || ':' || coalesce(json_extract(event, '$.event_id'), '')"
                           " FROM events ORDER BY id",
                           -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ids;
}

} // namespace

TEST_F(AnalyticsTest, AHeadlessRunWithoutKeysLeavesAStartAndACompletePerLevelInTheQueue)
{
    ASSERT_EQ(RunGame(m_dir, "--levels 5"), 0);
    std::vector<std::string> expected = {"user:"};
    for (int level = 1; level <= 5; ++level) {
        char id[32];
        std::snprintf(id, sizeof(id), "Level-%03d", level);
        expected.push_back(std::string("progression:Start:") + id);
        expected.push_back(std::string("progression:Complete:") + id);
    }
    expected.push_back("session_end:");
    EXPECT_EQ(QueuedIds(m_dir / "analytics.sqlite3"), expected);
}

TEST_F(AnalyticsTest, AHeadlessRunWithKeysDeliversThePlayedLevelsToTheCollector)
{
    LoopbackCollector collector;
    collector.SetRemoteConfigs({{{"key", "ad_on"}, {"value", "1"}}});
    ASSERT_TRUE(collector.Start());
    const std::string sets = " --set analytics.host=" + collector.Origin() +
                             " --set analytics.game_key=" + LoopbackCollector::SANDBOX_GAME_KEY +
                             " --set net.test_server=" + collector.Origin() + " --set net.test_ca_file=" + collector.CaFile();
    // The secret goes through the environment, where a process list does not show it.
    setenv("VANTREL_SET_ANALYTICS_SECRET_KEY", LoopbackCollector::SANDBOX_SECRET_KEY, 1);
    // Four levels: long enough for the init and remote-configuration answers to come back
    // before the run ends, with room to spare (two took 0.12 s once level loads got quick).
    const int rc = RunGame(m_dir, "--levels 4 --frames 20000" + sets);
    unsetenv("VANTREL_SET_ANALYTICS_SECRET_KEY");
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(collector.Problems().empty()) << collector.Problems().front();
    EXPECT_EQ(collector.Requests("init"), 1);
    EXPECT_EQ(collector.Requests("remote_configs"), 1);
    // A headless run is over in a fraction of a second: what it could not send before
    // it ended waits in the queue for the next run. Together they hold every event once.
    std::vector<std::string> seen;
    for (const auto& e : collector.Events())
        seen.push_back(e["category"].get<std::string>() + ":" + e.value("event_id", ""));
    const auto queued = QueuedIds(m_dir / "analytics.sqlite3");
    seen.insert(seen.end(), queued.begin(), queued.end());
    std::vector<std::string> expected = {"user:"};
    for (const char* id : {"Level-001", "Level-002", "Level-003", "Level-004"}) {
        expected.push_back(std::string("progression:Start:") + id);
        expected.push_back(std::string("progression:Complete:") + id);
    }
    expected.push_back("session_end:");
    EXPECT_EQ(seen, expected);
    std::ifstream log(m_dir / "run.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(LoopbackCollector::SANDBOX_SECRET_KEY), std::string::npos);
}
