#pragma once
// AnalyticsClient: the game's client of the analytics service's collection API.
//
// Events are written to the persistent queue the moment they are made, whatever the
// network does. With valid keys the client, one request at a time and never waiting:
//   1. POST <host>/v2/<game key>/init            -> "enabled", "server_ts" (clock offset)
//   2. POST <host>/remote_configs/v1/init?game_key=..&interval_seconds=0&configs_hash=..
//                                                -> "configs": the remote configuration
//   3. POST <host>/v2/<game key>/events          -> batches of the oldest queued events,
//      removed from the queue only once the service took them (200).
// Every body is gzipped and signed: Authorization = base64(HMAC-SHA256(body, secret)).
// A failure backs off (doubling, capped) and keeps the queue; each kind of failure is
// logged once per run. The secret key is never logged and never part of a URL.
// Without keys nothing is sent: the queue is the record.
//
// It is the remote update's source of remote configuration: ready only after the
// service answered it, values by key with the caller's default. Main thread only.
#include "engine/net/Web.h"
#include "services/PzRemoteConfigSource.h"
#include "services/analytics/AnalyticsEvents.h"
#include "services/analytics/AnalyticsQueue.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace Pz {

struct AnalyticsConfig {
    std::string host = "https://api.gameanalytics.com"; // https only
    std::string gameKey;   // 32 letters or digits
    std::string secretKey; // 40 letters or digits
    std::string queuePath; // empty: in memory
    std::string build = "1.0.0";
    size_t maxQueuedEvents = 5000; // past it the oldest events go
    size_t batchEvents = 100;      // per POST
    size_t batchBytes = 256 * 1024; // of JSON per POST (the API takes at most 1 MB)
    float sendIntervalSeconds = 10.0f;
    float backoffStartSeconds = 5.0f;
    float backoffMaxSeconds = 300.0f;
    float requestTimeoutSeconds = 15.0f;
    size_t maxAnswerBytes = 64 * 1024;
    float heartbeatSeconds = 10.0f; // how often the open session's last moment is saved
    float shutdownWaitSeconds = 1.0f; // at most, for the answer to a batch in flight at exit
    eng::WebBackend* web = nullptr; // null: eng::WebRequests' back end
    std::function<double()> monotonicSeconds; // null: the steady clock
    std::function<int64_t()> unixSeconds;     // null: the system clock
};

class AnalyticsClient : public PzRemoteConfigSource {
public:
    // Opens the queue, closes a session a crashed run left open, starts this run's
    // session (the "user" event) and, with valid keys, begins talking to the service.
    explicit AnalyticsClient(AnalyticsConfig config);
    // Without Shutdown (a crash) the session stays open for the next run to close.
    ~AnalyticsClient() override;
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    // Once per frame: starts the next request when one is due. Costs nothing otherwise.
    void Update();
    // Queues the session's end. A batch in flight gets up to shutdownWaitSeconds for
    // its answer (the service may already hold it: dropped, it would be sent again
    // next run); any other request in flight is dropped.
    void Shutdown();

    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01);
    void AddDesignEvent(const std::string& eventId, std::optional<double> value = std::nullopt);

    bool IsRemoteConfigsReady() const override { return m_configsReady; }
    std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue) const override;

    bool sending() const { return m_online; } // keys valid: events go to the service
    bool enabled() const { return m_enabled; } // the service's init answer
    size_t QueuedCount() const { return m_queue.Count(); }
    const EventAnnotations& annotations() const { return m_annotations; }

private:
    enum class Step { Init, RemoteConfigs, Events };

    void Queue(const std::string& eventJson);
    void StartSession();
    void CloseLeftSession();
    void Send(Step step);
    void OnAnswer(Step step, const eng::WebResponse& r, int64_t firstId, int64_t lastId);
    // Logs kind once per run; schedules the step's next try after its back-off.
    void Failed(Step step, const std::string& kind, const std::string& detail);
    void Succeeded(Step step);
    bool ReadInit(const std::string& body);
    bool ReadRemoteConfigs(const std::string& body);
    double Now() const;
    int64_t ClientTs() const;
    void Heartbeat(bool force);

    AnalyticsConfig m_config;
    AnalyticsQueue m_queue;
    EventAnnotations m_annotations;
    double m_sessionStart = 0.0;
    double m_lastHeartbeat = -1e9;
    bool m_shutDown = false;

    bool m_online = false;
    bool m_initDone = false;
    bool m_enabled = false;
    bool m_configsReady = false;
    std::map<std::string, std::string> m_configs;
    int64_t m_tsOffset = 0;

    eng::WebRequestId m_inFlight = 0;
    Step m_inFlightStep = Step::Init;
    // Per step: when it may go next, and its current back-off. A failing remote
    // configuration never holds back the events, nor the other way round.
    double m_nextTry[3] = {};
    float m_backoff[3] = {};
    size_t m_batchLimit = 0;
    bool m_failing = false;
    std::set<std::string> m_logged;
};

} // namespace Pz
