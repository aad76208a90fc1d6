#include "tests/support/collector/LoopbackCollector.h"

#include "engine/net/Gzip.h"
#include "tests/support/collector/TestCertificate.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace testsupport {
namespace {

using nlohmann::json;

constexpr size_t POST_LIMIT = 1u << 20; // the service's POST size limit
const char* RAW_ENCODING = "X-Collector-Raw-Content-Encoding";

std::string Signature(const std::string& body, const std::string& secret)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &n);
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac, static_cast<int>(n));
    out.resize(static_cast<size_t>(len));
    return out;
}

const std::string PLATFORMS = "ios|android|windows|windows_phone|blackberry|roku|tizen|nacl|mac_osx|tvos|webplayer|ps4|"
                              "xboxone|uwp_mobile|uwp_desktop|uwp_console|uwp_iot|uwp_surfacehub|webgl|xbox360|ps3|psm|"
                              "vita|wiiu|samsung_tv|linux|watch_os";
const std::string PART = R"([A-Za-z0-9\s\-_\.\(\)\!\?]{1,64})";

bool IsInt(const json& j) { return j.is_number_integer() || j.is_number_unsigned(); }
bool ShortString(const json& j, size_t max) { return j.is_string() && !j.get<std::string>().empty() && j.get<std::string>().size() <= max; }

std::string CheckDefaults(const json& e)
{
    static const std::regex uuid("^[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}$");
    static const std::regex os("^(" + PLATFORMS + ")( [0-9]{1,10}(\\.[0-9]{1,10}){0,2})?$");
    static const std::regex platform("^(" + PLATFORMS + ")$");
    if (!e.contains("v") || !IsInt(e["v"]) || e["v"].get<int>() != 2)
        return "v must be 2";
    if (!e.contains("user_id") || !ShortString(e["user_id"], 64))
        return "user_id missing";
    if (!e.contains("client_ts") || !IsInt(e["client_ts"]) || e["client_ts"].get<long long>() < 1000000000LL)
        return "client_ts missing or not a unix time";
    if (!e.contains("sdk_version") || e["sdk_version"] != "rest api v2")
        return "sdk_version must be \"rest api v2\"";
    if (!e.contains("os_version") || !e["os_version"].is_string() || !std::regex_match(e["os_version"].get<std::string>(), os))
        return "os_version invalid";
    if (!e.contains("platform") || !e["platform"].is_string() || !std::regex_match(e["platform"].get<std::string>(), platform))
        return "platform invalid";
    if (!e.contains("manufacturer") || !ShortString(e["manufacturer"], 64))
        return "manufacturer missing";
    if (!e.contains("device") || !ShortString(e["device"], 64))
        return "device missing";
    if (!e.contains("session_id") || !e["session_id"].is_string() || !std::regex_match(e["session_id"].get<std::string>(), uuid))
        return "session_id is not a lower-case uuid";
    if (!e.contains("session_num") || !IsInt(e["session_num"]) || e["session_num"].get<long long>() < 1)
        return "session_num must be a positive integer";
    if (e.contains("build") && !ShortString(e["build"], 32))
        return "build invalid";
    return {};
}

std::string CheckInitBody(const json& b)
{
    if (!b.is_object())
        return "init body is not an object";
    for (const char* k : {"platform", "os_version", "sdk_version"})
        if (!b.contains(k) || !b[k].is_string())
            return std::string("init body lacks ") + k;
    return {};
}

} // namespace

LoopbackCollector::LoopbackCollector(std::string gameKey, std::string secretKey, std::string certificateHost)
    : m_gameKey(std::move(gameKey)), m_secretKey(std::move(secretKey))
{
    const bool ip = std::regex_match(certificateHost, std::regex("^[0-9.]+$"));
    m_cert = std::make_unique<TestCertificate>((ip ? "IP:" : "DNS:") + certificateHost);
}

LoopbackCollector::~LoopbackCollector() { Stop(); }

bool LoopbackCollector::Start()
{
    if (!m_cert->valid())
        return false;
    m_server = std::make_unique<httplib::SSLServer>(m_cert->cert(), m_cert->key());
    if (!m_server->is_valid())
        return false;
    Install();
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    static int serial = 0;
    m_caFile = (std::filesystem::temp_directory_path() /
                ("vantrel-collector-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".pem"))
                   .string();
    std::ofstream(m_caFile) << m_cert->Pem();
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LoopbackCollector::Stop()
{
    ReleaseStalled();
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    if (!m_caFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_caFile, ec);
        m_caFile.clear();
    }
}

std::string LoopbackCollector::Origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
std::string LoopbackCollector::CaFile() const { return m_caFile; }

void LoopbackCollector::SetMode(CollectorMode mode)
{
    std::lock_guard lock(m_mutex);
    m_mode = mode;
    m_stallReleased = false;
}

void LoopbackCollector::ReleaseStalled()
{
    {
        std::lock_guard lock(m_mutex);
        m_stallReleased = true;
        if (m_mode == CollectorMode::Stall)
            m_mode = CollectorMode::Normal;
    }
    m_released.notify_all();
}

void LoopbackCollector::SetEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
}

void LoopbackCollector::SetRemoteConfigs(json configs)
{
    std::lock_guard lock(m_mutex);
    m_configs = std::move(configs);
}

void LoopbackCollector::SetRemoteConfigsMissing(bool missing)
{
    std::lock_guard lock(m_mutex);
    m_configsMissing = missing;
}

std::vector<json> LoopbackCollector::Events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<std::string> LoopbackCollector::Problems() const
{
    std::lock_guard lock(m_mutex);
    return m_problems;
}

int LoopbackCollector::Requests(const std::string& route) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_requests.find(route);
    return it == m_requests.end() ? 0 : it->second;
}

std::vector<std::string> LoopbackCollector::Targets() const
{
    std::lock_guard lock(m_mutex);
    return m_targets;
}

void LoopbackCollector::Problem(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_problems.push_back(text);
}

std::string LoopbackCollector::CheckEvent(const json& e)
{
    static const std::set<std::string> defaults = {"v", "user_id", "client_ts", "sdk_version", "os_version", "manufacturer",
                                                   "device", "platform", "session_id", "session_num", "build",
                                                   "engine_version", "connection_type", "category"};
    static const std::regex progression("^(Start|Fail|Complete):" + PART + "(:" + PART + "){0,2}$");
    static const std::regex design("^" + PART + "(:" + PART + "){0,4}$");
    if (!e.is_object())
        return "an event is not an object";
    if (std::string d = CheckDefaults(e); !d.empty())
        return d;
    if (!e.contains("category") || !e["category"].is_string())
        return "category missing";
    const std::string category = e["category"];
    std::set<std::string> own;
    if (category == "user") {
    } else if (category == "session_end") {
        own = {"length"};
        if (!e.contains("length") || !IsInt(e["length"]) || e["length"].get<long long>() < 0)
            return "session_end needs length in whole seconds";
    } else if (category == "progression") {
        own = {"event_id", "attempt_num", "score"};
        if (!e.contains("event_id") || !e["event_id"].is_string() ||
            !std::regex_match(e["event_id"].get<std::string>(), progression))
            return "progression event_id invalid";
        const bool start = e["event_id"].get<std::string>().rfind("Start:", 0) == 0;
        if (e.contains("attempt_num") && (start || !IsInt(e["attempt_num"]) || e["attempt_num"].get<long long>() < 1))
            return "attempt_num only on Complete or Fail, a positive integer";
        if (e.contains("score") && !IsInt(e["score"]))
            return "score must be an integer";
    } else if (category == "design") {
        own = {"event_id", "value"};
        if (!e.contains("event_id") || !e["event_id"].is_string() || !std::regex_match(e["event_id"].get<std::string>(), design))
            return "design event_id invalid";
        if (e.contains("value") && !e["value"].is_number())
            return "design value must be a number";
    } else {
        return "category \"" + category + "\" not expected from this game";
    }
    for (const auto& [k, v] : e.items())
        if (!defaults.count(k) && !own.count(k))
            return "unknown field \"" + k + "\" in a " + category + " event";
    return {};
}

bool LoopbackCollector::Verify(const std::string& route, const std::string& rawBody, const std::string& encoding,
                               const std::string& authorization, std::string& text, Outcome& failure)
{
    if (rawBody.size() > POST_LIMIT) {
        failure = {413, R"({"error":"payload too large"})"};
        Problem(route + ": body over 1 MB");
        return false;
    }
    if (authorization.empty() || authorization != Signature(rawBody, m_secretKey)) {
        failure = {401, R"({"error":"unauthorized"})"};
        Problem(route + ": bad or missing Authorization");
        return false;
    }
    if (encoding == "gzip") {
        if (!eng::GzipDecompress(rawBody, text, 16u << 20)) {
            failure = {400, R"({"error":"bad gzip"})"};
            Problem(route + ": body is not a gzip stream");
            return false;
        }
    } else if (encoding.empty()) {
        text = rawBody;
    } else {
        failure = {400, R"({"error":"unsupported encoding"})"};
        Problem(route + ": Content-Encoding " + encoding);
        return false;
    }
    return true;
}

bool LoopbackCollector::ApplyMode(int& status, std::string& body, std::string& contentType, bool& truncate)
{
    std::unique_lock lock(m_mutex);
    switch (m_mode) {
    case CollectorMode::Normal: return false;
    case CollectorMode::Fail500:
        status = 500;
        body = R"({"error":"internal"})";
        return true;
    case CollectorMode::Stall:
        m_released.wait_for(lock, std::chrono::seconds(20), [this] { return m_stallReleased; });
        return false;
    case CollectorMode::Garbage:
        status = 200;
        body = "<html>maintenance</html>";
        contentType = "text/html";
        return true;
    case CollectorMode::Truncated:
        status = 200;
        truncate = true;
        return true;
    case CollectorMode::Huge:
        status = 200;
        body = "[" + std::string(4u << 20, ' ') + "]";
        return true;
    case CollectorMode::Redirect:
        status = 302;
        body = "https://other.invalid/v2/";
        return true;
    }
    return false;
}

void LoopbackCollector::Install()
{
    httplib::SSLServer& s = *m_server;
    s.set_payload_max_length(8u << 20);
    s.set_keep_alive_max_count(1000);
    // The signature covers the body as sent: keep the server from inflating it first.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        auto& headers = const_cast<httplib::Request&>(req).headers;
        auto it = headers.find("Content-Encoding");
        if (it != headers.end()) {
            const std::string value = it->second;
            headers.erase(it);
            headers.emplace(RAW_ENCODING, value);
        }
        std::lock_guard lock(m_mutex);
        m_targets.push_back(req.target);
        return httplib::Server::HandlerResponse::Unhandled;
    });

    auto write = [](httplib::Response& res, int status, const std::string& body, const std::string& type, bool truncate) {
        if (status == 302) {
            res.set_redirect(body, 302);
            return;
        }
        res.status = status;
        if (truncate) {
            res.set_content_provider(400, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0)
                    return false; // close mid-answer
                sink.write(R"({"enabled":tr)", 13);
                return true;
            });
            return;
        }
        res.set_content(body, type);
    };
    auto respond = [this, write](httplib::Response& res, int status, std::string body, std::string type) {
        bool truncate = false;
        ApplyMode(status, body, type, truncate);
        write(res, status, body, type, truncate);
    };

    s.Post(R"(/v2/([^/]+)/(init|events))", [this, respond, write](const httplib::Request& req, httplib::Response& res) {
        const std::string key = req.matches[1];
        const std::string route = req.matches[2];
        {
            std::lock_guard lock(m_mutex);
            ++m_requests[route];
        }
        if (key != m_gameKey) {
            Problem(route + ": unknown game key");
            res.status = 401;
            return;
        }
        std::string text;
        Outcome failure;
        if (!Verify(route, req.body, req.get_header_value(RAW_ENCODING), req.get_header_value("Authorization"), text, failure)) {
            res.status = failure.status;
            res.set_content(failure.body, "application/json");
            return;
        }
        json body = json::parse(text, nullptr, false);
        if (route == "init") {
            if (std::string p = CheckInitBody(body); !p.empty()) {
                Problem(p);
                res.status = 400;
                return;
            }
            bool enabled = true;
            {
                std::lock_guard lock(m_mutex);
                enabled = m_enabled;
            }
            const json answer = {{"enabled", enabled}, {"server_ts", static_cast<long long>(std::time(nullptr))}, {"flags", json::array()}};
            respond(res, 200, answer.dump(), "application/json");
            return;
        }
        if (!body.is_array()) {
            Problem("events: body is not a JSON array");
            res.status = 400;
            return;
        }
        json errors = json::array();
        for (const json& e : body)
            if (std::string p = CheckEvent(e); !p.empty()) {
                Problem("event: " + p + ": " + e.dump());
                errors.push_back({{"event", e}, {"errors", {p}}});
            }
        if (!errors.empty()) {
            res.status = 400;
            res.set_content(errors.dump(), "application/json");
            return;
        }
        bool truncate = false;
        int status = 200;
        std::string answer = "{}", type = "application/json";
        if (ApplyMode(status, answer, type, truncate) && (status != 200 || truncate)) {
            // A failed answer: the events were not taken.
            write(res, status, answer, type, truncate);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            for (const json& e : body)
                m_events.push_back(e);
        }
        res.status = 200;
        res.set_content(answer, type);
    });

    s.Post("/remote_configs/v1/init", [this, respond](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(m_mutex);
            ++m_requests["remote_configs"];
            if (m_configsMissing) {
                res.status = 404;
                return;
            }
        }
        if (req.get_param_value("game_key") != m_gameKey || !req.has_param("configs_hash")) {
            Problem("remote_configs: game_key or configs_hash missing from the query");
            res.status = 401;
            return;
        }
        std::string text;
        Outcome failure;
        if (!Verify("remote_configs", req.body, req.get_header_value(RAW_ENCODING), req.get_header_value("Authorization"),
                    text, failure)) {
            res.status = failure.status;
            return;
        }
        const json body = json::parse(text, nullptr, false);
        if (std::string p = CheckInitBody(body); !p.empty() || !body.contains("user_id")) {
            Problem("remote_configs: " + (p.empty() ? std::string("no user_id") : p));
            res.status = 400;
            return;
        }
        json configs;
        {
            std::lock_guard lock(m_mutex);
            configs = m_configs;
        }
        const json answer = {{"server_ts", static_cast<long long>(std::time(nullptr))},
                             {"configs", configs},
                             {"configs_hash", std::to_string(std::hash<std::string>{}(configs.dump()))},
                             {"ab_id", ""},
                             {"ab_variant_id", ""}};
        respond(res, 201, answer.dump(), "application/json");
    });

    // Generic routes for the web layer's own tests.
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(m_mutex);
            ++m_requests["echo"];
        }
        json headers = json::object();
        for (const auto& [k, v] : req.headers)
            headers[k] = v;
        res.set_content(json{{"method", req.method}, {"body", req.body}, {"headers", headers}}.dump(), "application/json");
    };
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(100000, 'a'), "text/plain"); // compressed when asked for
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(4u << 20, 'b'), "application/octet-stream");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m_mutex);
        m_released.wait_for(lock, std::chrono::seconds(20), [this] { return m_stallReleased; });
        res.set_content("late", "text/plain");
    });
    s.Get("/redirect-same", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
    s.Get("/redirect-other", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("https://other.invalid/echo", 302);
    });
}

} // namespace testsupport
