#pragma once
// LoopbackCollector: a stand-in for the analytics service's collection API on
// 127.0.0.1 over TLS (a certificate made at start), for tests. It checks every request
// as the service would: the route and game key, the Authorization header (base64 of the
// HMAC-SHA256 of the raw body, gzipped or not, keyed with the secret key), the gzip
// stream, the 1 MB size limit and the JSON schema of the init body and of every event
// (the default annotations and each category's fields). It answers init and remote
// configuration, records what it accepted and every problem it found, and can be told
// to fail, stall or answer garbage.
//
// A few generic routes serve the web layer's own tests: /echo (the request back as
// JSON), /gzip (a compressible answer), /big (4 MB), /slow (stalls), /redirect-same,
// /redirect-other.
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace testsupport {

class TestCertificate;

enum class CollectorMode {
    Normal,
    Fail500,   // every analytics route answers 500
    Stall,     // every analytics route waits until ReleaseStalled (or 20 s)
    Garbage,   // 200 with a body that is not JSON
    Truncated, // the connection closes in the middle of a JSON answer
    Huge,      // 200 with a 4 MB answer
    Redirect,  // 302 to another host
};

class LoopbackCollector {
public:
    static constexpr const char* SANDBOX_GAME_KEY = "5c6bcb5402204249437fb5a7a80a4959";
    static constexpr const char* SANDBOX_SECRET_KEY = "16813a12f718bc5c620f56944e1abc3ea13ccbac";

    // certificateHost: the host the certificate names; anything but "127.0.0.1" makes
    // a certificate the client must refuse.
    explicit LoopbackCollector(std::string gameKey = SANDBOX_GAME_KEY, std::string secretKey = SANDBOX_SECRET_KEY,
                               std::string certificateHost = "127.0.0.1");
    ~LoopbackCollector();
    LoopbackCollector(const LoopbackCollector&) = delete;
    LoopbackCollector& operator=(const LoopbackCollector&) = delete;

    // Listens on an ephemeral port of 127.0.0.1; false when it cannot.
    bool Start();
    void Stop();
    std::string Origin() const; // "https://127.0.0.1:<port>"
    std::string CaFile() const; // the certificate's PEM file, to trust

    void SetMode(CollectorMode mode);
    void ReleaseStalled();
    void SetEnabled(bool enabled);               // the init answer's "enabled"
    void SetRemoteConfigs(nlohmann::json configs); // the answer's "configs"
    void SetRemoteConfigsMissing(bool missing);    // that route answers 404

    // What arrived (thread-safe copies).
    std::vector<nlohmann::json> Events() const; // accepted events, in arrival order
    std::vector<std::string> Problems() const;  // every check that failed
    int Requests(const std::string& route) const; // "init", "events", "remote_configs", "echo"...
    std::vector<std::string> Targets() const;   // every request's path and query

    // Checks one event as the service would; empty when it is valid.
    static std::string CheckEvent(const nlohmann::json& e);

private:
    struct Outcome {
        int status = 200;
        std::string body;
    };
    void Install();
    // Verifies signature, encoding and size; the decoded JSON text in json.
    bool Verify(const std::string& route, const std::string& rawBody, const std::string& encoding,
                const std::string& authorization, std::string& json, Outcome& failure);
    void Problem(const std::string& text);
    bool ApplyMode(int& status, std::string& body, std::string& contentType, bool& truncate);

    std::string m_gameKey, m_secretKey;
    std::unique_ptr<TestCertificate> m_cert;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::string m_caFile;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stallReleased = false;
    CollectorMode m_mode = CollectorMode::Normal;
    bool m_enabled = true;
    bool m_configsMissing = false;
    nlohmann::json m_configs = nlohmann::json::array();
    std::vector<nlohmann::json> m_events;
    std::vector<std::string> m_problems;
    std::map<std::string, int> m_requests;
    std::vector<std::string> m_targets;
};

} // namespace testsupport
