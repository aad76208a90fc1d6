// What the web layer and the analytics client add to a frame (goal: a frame with a
// request pending costs no more than 0.05 ms more than one without), what the frame
// that opens a connection costs, and what queuing one event costs (it happens at a
// level's start and end, not every frame).
#include "engine/core/Log.h"
#include "engine/net/CurlWebBackend.h"
#include "services/analytics/AnalyticsClient.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A loopback port that takes connections and never answers: a request to it stays
// pending for as long as the benchmark runs.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(m_fd, 16) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
    }
    ~SilentServer()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string Origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    bool ok() const { return m_port > 0; }

private:
    int m_fd = -1;
    int m_port = 0;
};

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "vantrel-bench-net-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_dir = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_dir; }

private:
    std::string m_dir;
};

Pz::AnalyticsConfig Config(const std::string& host, const TempDir& dir, eng::WebBackend& web)
{
    Pz::AnalyticsConfig c;
    c.host = host;
    c.gameKey = "5c6bcb5402204249437fb5a7a80a4959";
    c.secretKey = "16813a12f718bc5c620f56944e1abc3ea13ccbac";
    c.queuePath = dir.path() + "/analytics.sqlite3";
    c.requestTimeoutSeconds = 3600.0f;
    c.web = &web;
    return c;
}

// The analytics part of a frame: the web pump and the client's update.
void Frame(eng::WebBackend& web, Pz::AnalyticsClient& client)
{
    web.Pump();
    client.Update();
}

void BM_FrameIdleClient(benchmark::State& state)
{
    eng::Log::SetEnabled(false);
    TempDir dir;
    eng::CurlWebBackend web;
    Pz::AnalyticsConfig config = Config("https://127.0.0.1:1", dir, web);
    config.gameKey.clear(); // no keys: nothing is ever sent
    config.secretKey.clear();
    Pz::AnalyticsClient client(config);
    for (auto _ : state)
        Frame(web, client);
}
BENCHMARK(BM_FrameIdleClient);

void BM_FrameWithPendingRequest(benchmark::State& state)
{
    eng::Log::SetEnabled(false);
    SilentServer server;
    if (!server.ok()) {
        state.SkipWithError("no loopback port");
        return;
    }
    TempDir dir;
    eng::CurlWebBackend web;
    Pz::AnalyticsClient client(Config(server.Origin(), dir, web));
    Frame(web, client); // sends init, which never gets its answer
    for (int i = 0; i < 100; ++i)
        Frame(web, client); // connected, TLS hello sent: now it only waits
    if (web.PendingCount() != 1) {
        state.SkipWithError("the request is not pending");
        return;
    }
    for (auto _ : state)
        Frame(web, client);
    state.counters["pending"] = static_cast<double>(web.PendingCount());
}
BENCHMARK(BM_FrameWithPendingRequest);

// The frame in which a new connection opens (TCP and the TLS hello, with the system's
// certificates): paid once per connection, which later requests reuse.
void BM_PumpOpeningAConnection(benchmark::State& state)
{
    SilentServer server;
    if (!server.ok()) {
        state.SkipWithError("no loopback port");
        return;
    }
    eng::CurlWebBackend web; // the system's certificates, read here once
    eng::WebRequest q;
    q.url = server.Origin() + "/";
    double worst = 0.0;
    for (auto _ : state) {
        const eng::WebRequestId id = web.Send(q, nullptr);
        // The pumps of the first frames: connect, then the TLS context and hello.
        for (int frame = 0; frame < 6; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            web.Pump();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state.ResumeTiming();
        }
        state.PauseTiming();
        web.Cancel(id);
        state.ResumeTiming();
    }
    state.counters["worst_pump_ms"] = worst;
}
BENCHMARK(BM_PumpOpeningAConnection)->Unit(benchmark::kMillisecond);

void BM_QueueOneEvent(benchmark::State& state)
{
    eng::Log::SetEnabled(false);
    TempDir dir;
    eng::CurlWebBackend web;
    Pz::AnalyticsConfig config = Config("https://127.0.0.1:1", dir, web);
    config.gameKey.clear();
    config.secretKey.clear();
    config.maxQueuedEvents = 1000000;
    Pz::AnalyticsClient client(config);
    for (auto _ : state)
        client.AddProgressionEvent(Pz::ProgressionStatus::Start, "Level-001");
}
BENCHMARK(BM_QueueOneEvent);

} // namespace

BENCHMARK_MAIN();
