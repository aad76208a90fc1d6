#pragma once
// Shared fixture of the analytics client tests: a loopback collector, a web back end
// that reaches only it, a fresh data folder, captured log lines, and a client
// configuration with short intervals so that retries happen within a test.
#include "engine/core/Log.h"
#include "engine/net/CurlWebBackend.h"
#include "engine/net/NullWebBackend.h"
#include "services/analytics/AnalyticsClient.h"
#include "tests/support/collector/LoopbackCollector.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace analyticstest {

using testsupport::CollectorMode;
using testsupport::LoopbackCollector;

inline std::filesystem::path FreshDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("vantrel-analytics-") + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A back end that reaches the collector only; without one, every request is offline.
inline std::unique_ptr<eng::NullWebBackend> WebTo(const LoopbackCollector* collector)
{
    auto web = std::make_unique<eng::NullWebBackend>();
    if (collector)
        web->AllowServer(collector->Origin(), std::make_unique<eng::CurlWebBackend>(collector->CaFile()));
    return web;
}

inline Pz::AnalyticsConfig TestConfig(const std::string& host, const std::filesystem::path& dir, eng::WebBackend* web)
{
    Pz::AnalyticsConfig c;
    c.host = host;
    c.gameKey = LoopbackCollector::SANDBOX_GAME_KEY;
    c.secretKey = LoopbackCollector::SANDBOX_SECRET_KEY;
    c.queuePath = (dir / "analytics.sqlite3").string();
    c.sendIntervalSeconds = 0.02f;
    c.backoffStartSeconds = 0.02f;
    c.backoffMaxSeconds = 0.1f;
    c.requestTimeoutSeconds = 1.0f;
    c.web = web;
    return c;
}

// Frames of the client and its back end until done() holds or seconds pass.
inline bool PumpUntil(Pz::AnalyticsClient& client, eng::WebBackend& web, const std::function<bool()>& done,
                      double seconds = 8.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        web.Pump();
        client.Update();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

inline int CountEvents(const std::vector<nlohmann::json>& events, const std::string& category, const std::string& eventId = {})
{
    int n = 0;
    for (const auto& e : events)
        if (e.value("category", "") == category && (eventId.empty() || e.value("event_id", "") == eventId))
            ++n;
    return n;
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = FreshDir();
        eng::Log::SetSink([this](eng::LogLevel, std::string_view line) { m_log.emplace_back(line); });
    }
    void TearDown() override
    {
        eng::Log::SetSink(nullptr);
        if (HasFailure())
            for (const std::string& line : m_log)
                std::cerr << "log: " << line << "\n";
        for (const std::string& line : m_log)
            EXPECT_EQ(line.find(LoopbackCollector::SANDBOX_SECRET_KEY), std::string::npos) << "secret logged: " << line;
        std::filesystem::remove_all(m_dir);
    }
    int LogLines(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : m_log)
            if (line.find(part) != std::string::npos)
                ++n;
        return n;
    }

    std::filesystem::path m_dir;
    std::vector<std::string> m_log;
};

} // namespace analyticstest
