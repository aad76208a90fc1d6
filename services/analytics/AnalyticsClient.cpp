#include "services/analytics/AnalyticsClient.h"

#include "engine/core/Log.h"
#include "engine/net/Gzip.h"

#include <nlohmann/json.hpp>
#ifdef __EMSCRIPTEN__ // OpenSSL has no browser build; Nettle's HMAC-SHA256 is the same function
#include <nettle/base64.h>
#include <nettle/hmac.h>
#else
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <thread>

namespace Pz {
namespace {

using nlohmann::json;

const char* const OPEN_ID = "open_session_id";
const char* const OPEN_NUM = "open_session_num";
const char* const OPEN_START = "open_session_start_ts";
const char* const OPEN_LAST = "open_session_last_ts";

std::string Signature(const std::string& body, const std::string& secret)
{
#ifdef __EMSCRIPTEN__
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, secret.size(), reinterpret_cast<const uint8_t*>(secret.data()));
    hmac_sha256_update(&ctx, body.size(), reinterpret_cast<const uint8_t*>(body.data()));
    uint8_t mac[SHA256_DIGEST_SIZE];
    hmac_sha256_digest(&ctx, sizeof(mac), mac);
    std::string out(BASE64_ENCODE_RAW_LENGTH(sizeof(mac)), '\0');
    base64_encode_raw(out.data(), sizeof(mac), mac);
    return out;
#else
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &n);
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    out.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac, static_cast<int>(n))));
    return out;
#endif
}

bool ValidKey(const std::string& key, size_t length)
{
    return key.size() == length && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::string Escape(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int64_t ToInt(const std::string& s, int64_t fallback)
{
    try {
        size_t used = 0;
        const long long v = std::stoll(s, &used);
        return used == s.size() ? v : fallback;
    } catch (...) {
        return fallback;
    }
}

const char* RouteName(int step)
{
    static const char* names[] = {"init", "remote configuration", "events"};
    return names[step];
}

} // namespace

AnalyticsClient::AnalyticsClient(AnalyticsConfig config) : m_config(std::move(config))
{
    m_batchLimit = std::max<size_t>(1, m_config.batchEvents);
    m_queue.Open(m_config.queuePath);

    std::string host = m_config.host;
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.find("://") == std::string::npos)
        host = "https://" + host;
    m_config.host = host;

    m_annotations.userId = m_queue.GetState("user_id");
    if (m_annotations.userId.empty()) {
        m_annotations.userId = AnalyticsEvents::NewUuid();
        m_queue.SetState("user_id", m_annotations.userId);
    }
    m_annotations.sessionNum = std::max<int64_t>(0, ToInt(m_queue.GetState("session_num", "0"), 0)) + 1;
    m_queue.SetState("session_num", std::to_string(m_annotations.sessionNum));
    m_annotations.sessionId = AnalyticsEvents::NewUuid();
    m_annotations.osVersion = AnalyticsEvents::OsVersion();
    m_annotations.build = m_config.build.substr(0, 32);

    CloseLeftSession();
    StartSession();

    const bool haveKeys = !m_config.gameKey.empty() || !m_config.secretKey.empty();
    if (!haveKeys) {
        eng::Log::Info("analytics: no keys set; events are kept in the local queue only");
    } else if (!ValidKey(m_config.gameKey, 32) || !ValidKey(m_config.secretKey, 40)) {
        eng::Log::Error("analytics: analytics.game_key must be 32 and analytics.secret_key 40 letters or digits; "
                        "events are kept in the local queue only");
    } else if (m_config.host.rfind("https://", 0) != 0) {
        eng::Log::Error("analytics: analytics.host must be an https address; events are kept in the local queue only");
    } else {
        m_online = true;
    }
}

AnalyticsClient::~AnalyticsClient()
{
    if (const eng::WebRequestId id = m_inFlight) {
        m_inFlight = 0;
        (m_config.web ? *m_config.web : eng::WebRequests::Backend()).Cancel(id);
    }
}

double AnalyticsClient::Now() const
{
    if (m_config.monotonicSeconds)
        return m_config.monotonicSeconds();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t AnalyticsClient::ClientTs() const
{
    const int64_t now = m_config.unixSeconds ? m_config.unixSeconds() : static_cast<int64_t>(std::time(nullptr));
    return now + m_tsOffset;
}

void AnalyticsClient::Queue(const std::string& eventJson)
{
    if (const size_t dropped = m_queue.Push(eventJson, std::max<size_t>(1, m_config.maxQueuedEvents)); dropped > 0 &&
                                                                                                         m_logged.insert("queue full").second)
        eng::Log::Warning("analytics: the event queue holds " + std::to_string(m_config.maxQueuedEvents) +
                          " events; the oldest are dropped to make room");
}

void AnalyticsClient::CloseLeftSession()
{
    const std::string id = m_queue.GetState(OPEN_ID);
    if (id.empty())
        return;
    EventAnnotations left = m_annotations;
    left.sessionId = id;
    left.sessionNum = std::max<int64_t>(1, ToInt(m_queue.GetState(OPEN_NUM), 1));
    const int64_t start = ToInt(m_queue.GetState(OPEN_START), 0);
    const int64_t last = std::max(start, ToInt(m_queue.GetState(OPEN_LAST), start));
    if (start > 0)
        Queue(AnalyticsEvents::SessionEnd(left, last, last - start));
    for (const char* k : {OPEN_ID, OPEN_NUM, OPEN_START, OPEN_LAST})
        m_queue.DeleteState(k);
}

void AnalyticsClient::StartSession()
{
    m_sessionStart = static_cast<double>(ClientTs());
    m_queue.SetState(OPEN_ID, m_annotations.sessionId);
    m_queue.SetState(OPEN_NUM, std::to_string(m_annotations.sessionNum));
    m_queue.SetState(OPEN_START, std::to_string(ClientTs()));
    Heartbeat(true);
    Queue(AnalyticsEvents::SessionStart(m_annotations, ClientTs()));
}

void AnalyticsClient::Heartbeat(bool force)
{
    const double now = Now();
    if (!force && now - m_lastHeartbeat < m_config.heartbeatSeconds)
        return;
    m_lastHeartbeat = now;
    m_queue.SetState(OPEN_LAST, std::to_string(ClientTs()));
}

void AnalyticsClient::Shutdown()
{
    if (m_shutDown)
        return;
    eng::WebBackend& web = m_config.web ? *m_config.web : eng::WebRequests::Backend();
    if (m_inFlight && m_inFlightStep == Step::Events) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_config.shutdownWaitSeconds);
        while (m_inFlight && std::chrono::steady_clock::now() < end) {
            web.Pump();
            if (m_inFlight)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    m_shutDown = true;
    if (const eng::WebRequestId id = m_inFlight) {
        m_inFlight = 0;
        web.Cancel(id);
    }
    const int64_t now = ClientTs();
    Queue(AnalyticsEvents::SessionEnd(m_annotations, now, now - static_cast<int64_t>(m_sessionStart)));
    for (const char* k : {OPEN_ID, OPEN_NUM, OPEN_START, OPEN_LAST})
        m_queue.DeleteState(k);
}

void AnalyticsClient::AddProgressionEvent(ProgressionStatus status, const std::string& progression01)
{
    if (m_shutDown)
        return;
    if (!AnalyticsEvents::ValidPart(progression01)) {
        if (m_logged.insert("bad progression").second)
            eng::Log::Error("analytics: progression \"" + progression01 + "\" is not a valid event id part; not recorded");
        return;
    }
    // Attempts count the starts of a progression until it is completed.
    const std::string attemptKey = "attempts:" + progression01;
    m_queue.Begin();
    int64_t attempts = ToInt(m_queue.GetState(attemptKey, "0"), 0);
    std::optional<int64_t> attemptNum;
    if (status == ProgressionStatus::Start) {
        m_queue.SetState(attemptKey, std::to_string(++attempts));
    } else {
        attemptNum = std::max<int64_t>(1, attempts);
        if (status == ProgressionStatus::Complete)
            m_queue.DeleteState(attemptKey);
    }
    Queue(AnalyticsEvents::Progression(m_annotations, ClientTs(), status, progression01, attemptNum));
    m_queue.Commit();
}

void AnalyticsClient::AddDesignEvent(const std::string& eventId, std::optional<double> value)
{
    if (m_shutDown)
        return;
    if (!AnalyticsEvents::ValidDesignId(eventId)) {
        if (m_logged.insert("bad design").second)
            eng::Log::Error("analytics: design event \"" + eventId + "\" is not a valid event id; not recorded");
        return;
    }
    Queue(AnalyticsEvents::Design(m_annotations, ClientTs(), eventId, value));
}

std::string AnalyticsClient::GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue) const
{
    if (!m_configsReady)
        return defaultValue;
    auto it = m_configs.find(key);
    return it == m_configs.end() ? defaultValue : it->second;
}

void AnalyticsClient::Update()
{
    if (m_shutDown)
        return;
    Heartbeat(false);
    const double now = Now();
    eng::WebBackend& web = m_config.web ? *m_config.web : eng::WebRequests::Backend();
    if (m_inFlight && web.PendingCount() == 0)
        m_inFlight = 0; // its back end was replaced, dropping it: it will never answer
    if (!m_online || m_inFlight)
        return;
    auto due = [&](Step step) { return now >= m_nextTry[static_cast<int>(step)]; };
    if (!m_initDone) {
        if (due(Step::Init))
            Send(Step::Init);
        return;
    }
    if (!m_enabled)
        return;
    if (!m_configsReady && due(Step::RemoteConfigs)) {
        Send(Step::RemoteConfigs);
    } else if (due(Step::Events)) {
        m_nextTry[static_cast<int>(Step::Events)] = now + m_config.sendIntervalSeconds;
        if (m_queue.Count() > 0)
            Send(Step::Events);
    }
}

void AnalyticsClient::Send(Step step)
{
    eng::WebRequest q;
    q.method = eng::WebMethod::Post;
    q.timeoutSeconds = m_config.requestTimeoutSeconds;
    q.connectTimeoutSeconds = std::min(10.0f, m_config.requestTimeoutSeconds);
    q.maxResponseBytes = m_config.maxAnswerBytes;
    std::string text;
    int64_t firstId = 0, lastId = 0;
    switch (step) {
    case Step::Init:
        q.url = m_config.host + "/v2/" + m_config.gameKey + "/init";
        text = AnalyticsEvents::InitBody(m_annotations);
        break;
    case Step::RemoteConfigs:
        q.url = m_config.host + "/remote_configs/v1/init?game_key=" + m_config.gameKey +
                "&interval_seconds=0&configs_hash=" + Escape(m_queue.GetState("configs_hash"));
        text = AnalyticsEvents::RemoteConfigsBody(m_annotations);
        break;
    case Step::Events: {
        const auto rows = m_queue.Oldest(m_batchLimit, m_config.batchBytes);
        if (rows.empty())
            return;
        text = "[";
        for (const auto& r : rows) {
            // A row damaged outside the game would spoil its whole batch.
            if (r.event.empty() || r.event.front() != '{' || !json::accept(r.event)) {
                m_queue.Remove(r.id, r.id);
                if (m_logged.insert("unreadable row").second)
                    eng::Log::Error("analytics: a queued event is not a JSON object; dropped");
                continue;
            }
            if (text.size() > 1)
                text += ',';
            text += r.event;
        }
        text += ']';
        if (text == "[]")
            return;
        q.url = m_config.host + "/v2/" + m_config.gameKey + "/events";
        firstId = rows.front().id;
        lastId = rows.back().id;
        break;
    }
    }
    std::string zipped;
    if (eng::GzipCompress(text, zipped)) {
        q.body = std::move(zipped);
        q.headers.emplace_back("Content-Encoding", "gzip");
    } else {
        q.body = std::move(text);
    }
    q.headers.emplace_back("Content-Type", "application/json");
    q.headers.emplace_back("Authorization", Signature(q.body, m_config.secretKey));
    eng::WebBackend& web = m_config.web ? *m_config.web : eng::WebRequests::Backend();
    m_inFlightStep = step;
    m_inFlight = web.Send(std::move(q), [this, step, firstId, lastId](const eng::WebResponse& r) {
        m_inFlight = 0;
        if (r.error == eng::WebError::Cancelled)
            return;
        OnAnswer(step, r, firstId, lastId);
    });
}

void AnalyticsClient::OnAnswer(Step step, const eng::WebResponse& r, int64_t firstId, int64_t lastId)
{
    if (r.error != eng::WebError::None) {
        Failed(step, eng::WebErrorName(r.error), r.errorText);
        return;
    }
    if (r.status == 401) {
        Failed(step, "refused (HTTP 401)", "check analytics.game_key, analytics.secret_key and analytics.host");
        return;
    }
    switch (step) {
    case Step::Init:
        if (r.status != 200)
            return Failed(step, "HTTP " + std::to_string(r.status), "");
        if (!ReadInit(r.body))
            return Failed(step, "answer not understood", "not the init answer's JSON");
        m_initDone = true;
        Succeeded(step);
        if (!m_enabled)
            eng::Log::Warning("analytics: the service has event collection switched off for this game; events stay queued");
        return;
    case Step::RemoteConfigs:
        if (r.status != 200 && r.status != 201)
            return Failed(step, "HTTP " + std::to_string(r.status), "");
        if (!ReadRemoteConfigs(r.body))
            return Failed(step, "answer not understood", "not the remote configuration's JSON");
        m_configsReady = true;
        Succeeded(step);
        return;
    case Step::Events: {
        const int64_t count = lastId - firstId + 1;
        if (r.status == 200) {
            m_queue.Remove(firstId, lastId);
            m_batchLimit = std::max<size_t>(1, m_config.batchEvents);
            Succeeded(step);
            if (m_queue.Count() > 0)
                m_nextTry[static_cast<int>(Step::Events)] = Now(); // more are waiting: the next batch goes at once
            return;
        }
        if ((r.status == 400 || r.status == 413) && count > 1) {
            // Halving finds the event the service refuses (or a batch small enough)
            // without losing the good ones beside it.
            m_batchLimit = std::max<size_t>(1, static_cast<size_t>(count) / 2);
            m_nextTry[static_cast<int>(Step::Events)] = Now();
            return;
        }
        if (r.status == 400 || r.status == 413) {
            // The service will never take this one: kept, it would block the queue.
            m_queue.Remove(firstId, lastId);
            if (m_logged.insert("rejected").second)
                eng::Log::Error("analytics: the service refused an event (HTTP " + std::to_string(r.status) +
                                "), dropped: " + r.body.substr(0, 300));
            m_nextTry[static_cast<int>(Step::Events)] = Now();
            return;
        }
        Failed(step, "HTTP " + std::to_string(r.status), "");
        return;
    }
    }
}

bool AnalyticsClient::ReadInit(const std::string& body)
{
    const json answer = json::parse(body, nullptr, false);
    if (!answer.is_object())
        return false;
    const auto enabled = answer.find("enabled");
    if (enabled != answer.end() && !enabled->is_boolean())
        return false;
    m_enabled = enabled == answer.end() || enabled->get<bool>();
    const auto ts = answer.find("server_ts");
    if (ts != answer.end() && ts->is_number_integer() && ts->get<int64_t>() > 1000000000LL) {
        m_tsOffset = 0;
        m_tsOffset = ts->get<int64_t>() - ClientTs();
    }
    return true;
}

bool AnalyticsClient::ReadRemoteConfigs(const std::string& body)
{
    const json answer = json::parse(body, nullptr, false);
    if (!answer.is_object())
        return false;
    std::map<std::string, std::string> values;
    auto text = [](const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
    const auto configs = answer.find("configs");
    if (configs != answer.end() && configs->is_array()) {
        for (const json& c : *configs)
            if (c.is_object() && c.contains("key") && c["key"].is_string() && c.contains("value"))
                values[c["key"].get<std::string>()] = text(c["value"]);
    } else if (configs != answer.end() && configs->is_object()) {
        for (const auto& [k, v] : configs->items())
            values[k] = text(v);
    } else if (configs != answer.end() && !configs->is_null()) {
        return false;
    }
    m_configs = std::move(values);
    const auto hash = answer.find("configs_hash");
    if (hash != answer.end() && hash->is_string())
        m_queue.SetState("configs_hash", hash->get<std::string>());
    return true;
}

void AnalyticsClient::Failed(Step step, const std::string& kind, const std::string& detail)
{
    const int i = static_cast<int>(step);
    const std::string route = RouteName(i);
    if (m_logged.insert(route + ": " + kind).second)
        eng::Log::Warning("analytics: " + route + " failed: " + kind + (detail.empty() ? "" : " (" + detail + ")") +
                          "; events stay queued and the client retries later");
    m_backoff[i] = m_backoff[i] <= 0.0f ? m_config.backoffStartSeconds : std::min(m_config.backoffMaxSeconds, m_backoff[i] * 2.0f);
    m_nextTry[i] = Now() + m_backoff[i];
    m_failing = true;
}

void AnalyticsClient::Succeeded(Step step)
{
    const int i = static_cast<int>(step);
    m_backoff[i] = 0.0f;
    m_nextTry[i] = 0.0;
    if (m_failing && m_logged.insert("recovered").second)
        eng::Log::Info("analytics: the service answers again");
    m_failing = false;
}

} // namespace Pz
