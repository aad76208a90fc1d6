// The web layer against the loopback server: what arrives, what comes back, and every
// way a request can fail without a frame waiting for it.
#include "engine/net/CurlWebBackend.h"
#include "engine/net/Gzip.h"
#include "engine/net/NullWebBackend.h"
#include "tests/support/collector/LoopbackCollector.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using testsupport::LoopbackCollector;

// Pumps until the response arrives (or 10 s pass); returns it.
std::optional<eng::WebResponse> Fetch(eng::WebBackend& web, eng::WebRequest request)
{
    std::optional<eng::WebResponse> got;
    web.Send(std::move(request), [&](const eng::WebResponse& r) { got = r; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!got && std::chrono::steady_clock::now() < end) {
        web.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

eng::WebRequest Get(const std::string& url)
{
    eng::WebRequest q;
    q.url = url;
    return q;
}

class WebTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Start()); }
    LoopbackCollector m_server;
};

} // namespace

TEST(NullWebBackend, FailsEveryRequestAtTheNextPumpNeverInsideSend)
{
    eng::NullWebBackend web;
    int calls = 0;
    eng::WebResponse got;
    web.Send(Get("https://api.example.invalid/x"), [&](const eng::WebResponse& r) {
        ++calls;
        got = r;
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(web.PendingCount(), 1u);
    web.Pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.error, eng::WebError::Offline);
    EXPECT_FALSE(got.ok());
    web.Pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(web.PendingCount(), 0u);
}

TEST_F(WebTest, NullBackendLetsOnlyTheAllowedOriginThrough)
{
    eng::NullWebBackend web;
    web.AllowServer(m_server.Origin(), std::make_unique<eng::CurlWebBackend>(m_server.CaFile()));
    auto ok = Fetch(web, Get(m_server.Origin() + "/echo"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->ok()) << ok->errorText;
    // Same host, another port: not the allowed server.
    auto other = Fetch(web, Get(m_server.Origin() + "0/echo"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->error, eng::WebError::Offline);
}

TEST_F(WebTest, PostsHeadersAndBodyAndDecodesGzipAnswers)
{
    eng::CurlWebBackend web(m_server.CaFile());
    eng::WebRequest q = Get(m_server.Origin() + "/echo");
    q.method = eng::WebMethod::Post;
    q.headers = {{"Content-Type", "application/json"}, {"X-Test", "1"}};
    q.body = std::string(3000, 'x'); // past curl's 100-continue threshold of old
    auto r = Fetch(web, q);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->ok()) << r->errorText;
    const auto echo = nlohmann::json::parse(r->body);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], q.body);
    EXPECT_EQ(echo["headers"]["X-Test"], "1");

    auto zipped = Fetch(web, Get(m_server.Origin() + "/gzip"));
    ASSERT_TRUE(zipped && zipped->ok());
    EXPECT_EQ(zipped->body, std::string(100000, 'a'));
}

TEST_F(WebTest, EveryFailureComesBackAsItsKind)
{
    eng::CurlWebBackend web(m_server.CaFile());
    struct Case {
        const char* what;
        eng::WebRequest request;
        eng::WebError expected;
    };
    eng::WebRequest big = Get(m_server.Origin() + "/big");
    big.maxResponseBytes = 64 * 1024;
    eng::WebRequest slow = Get(m_server.Origin() + "/slow");
    slow.timeoutSeconds = 0.3f;
    const Case cases[] = {
        {"answer past the limit", big, eng::WebError::TooLarge},
        {"slow answer", slow, eng::WebError::Timeout},
        {"redirect to another host", Get(m_server.Origin() + "/redirect-other"), eng::WebError::Redirect},
        {"refused port", Get("https://127.0.0.1:1/echo"), eng::WebError::Connect},
        {"unknown host", Get("https://no-such-host.invalid/echo"), eng::WebError::Dns},
        {"not http", Get("file:///etc/passwd"), eng::WebError::BadRequest},
    };
    for (const Case& c : cases) {
        auto r = Fetch(web, c.request);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->error, c.expected) << c.what << ": " << r->errorText;
        EXPECT_FALSE(r->ok()) << c.what;
    }
    m_server.ReleaseStalled();
}

TEST_F(WebTest, FollowsARedirectOnTheSameHost)
{
    eng::CurlWebBackend web(m_server.CaFile());
    auto r = Fetch(web, Get(m_server.Origin() + "/redirect-same"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok()) << r->errorText;
    EXPECT_EQ(nlohmann::json::parse(r->body)["method"], "GET");
}

TEST(WebTls, RefusesACertificateForAnotherHostAndAnUntrustedOne)
{
    LoopbackCollector wrongHost(LoopbackCollector::SANDBOX_GAME_KEY, LoopbackCollector::SANDBOX_SECRET_KEY, "other.invalid");
    ASSERT_TRUE(wrongHost.Start());
    eng::CurlWebBackend trusting(wrongHost.CaFile());
    auto r = Fetch(trusting, Get(wrongHost.Origin() + "/echo"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, eng::WebError::Tls) << r->errorText;
    EXPECT_EQ(wrongHost.Requests("echo"), 0);

    LoopbackCollector selfSigned;
    ASSERT_TRUE(selfSigned.Start());
    eng::CurlWebBackend systemTrust; // the system's certificates only
    auto untrusted = Fetch(systemTrust, Get(selfSigned.Origin() + "/echo"));
    ASSERT_TRUE(untrusted);
    EXPECT_EQ(untrusted->error, eng::WebError::Tls) << untrusted->errorText;
}

TEST_F(WebTest, CancelCallsBackOnceAndTheAnswerIsDropped)
{
    eng::CurlWebBackend web(m_server.CaFile());
    int calls = 0;
    eng::WebError error = eng::WebError::None;
    const eng::WebRequestId id = web.Send(Get(m_server.Origin() + "/slow"), [&](const eng::WebResponse& r) {
        ++calls;
        error = r.error;
    });
    web.Pump();
    web.Cancel(id);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, eng::WebError::Cancelled);
    m_server.ReleaseStalled();
    for (int i = 0; i < 50; ++i) {
        web.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(web.PendingCount(), 0u);
}

TEST(Gzip, RoundTripsAndRefusesCorruptTruncatedOrOversizedStreams)
{
    const std::string text(50000, 'q');
    std::string zipped, back;
    ASSERT_TRUE(eng::GzipCompress(text, zipped));
    EXPECT_EQ(static_cast<unsigned char>(zipped[0]), 0x1f);
    ASSERT_TRUE(eng::GzipDecompress(zipped, back, 1 << 20));
    EXPECT_EQ(back, text);
    EXPECT_FALSE(eng::GzipDecompress(zipped.substr(0, zipped.size() / 2), back, 1 << 20));
    EXPECT_FALSE(eng::GzipDecompress("not gzip", back, 1 << 20));
    EXPECT_FALSE(eng::GzipDecompress(zipped, back, 1000));
}
