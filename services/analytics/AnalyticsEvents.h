#pragma once
// The collection API's event objects, built as the JSON text the service receives:
// the default annotations every event carries, then each category's own fields
// ("user" opens a session, "session_end" closes it with its length in seconds,
// "progression" has event_id "Start|Complete|Fail:<part>[:<part>[:<part>]]",
// "design" has event_id "<part>[:<part>]..." of up to five parts).
#include <cstdint>
#include <optional>
#include <string>

namespace Pz {

enum class ProgressionStatus { Start, Complete, Fail };

// The default annotations of one session.
struct EventAnnotations {
    std::string userId;
    std::string sessionId; // lower-case UUID v4
    int64_t sessionNum = 1;
    std::string platform = "linux";
    std::string osVersion = "linux 0";
    std::string build;
    std::string manufacturer = "unknown";
    std::string device = "unknown";
};

class AnalyticsEvents {
public:
    static constexpr const char* SDK_VERSION = "rest api v2";

    static std::string SessionStart(const EventAnnotations& a, int64_t clientTs);
    static std::string SessionEnd(const EventAnnotations& a, int64_t clientTs, int64_t lengthSeconds);
    // attemptNum goes out with Complete and Fail only.
    static std::string Progression(const EventAnnotations& a, int64_t clientTs, ProgressionStatus status,
                                   const std::string& progression01, std::optional<int64_t> attemptNum);
    static std::string Design(const EventAnnotations& a, int64_t clientTs, const std::string& eventId,
                              std::optional<double> value);

    // One part of an event id: 1 to 64 of letters, digits, spaces and - _ . ( ) ! ?
    static bool ValidPart(const std::string& part);
    static bool ValidDesignId(const std::string& eventId); // 1 to 5 valid parts joined by ':'
    static const char* StatusName(ProgressionStatus status);

    // The init body and the remote configuration body: who asks, on what.
    static std::string InitBody(const EventAnnotations& a);
    static std::string RemoteConfigsBody(const EventAnnotations& a);

    // A random lower-case UUID v4.
    static std::string NewUuid();
    // "linux 6.1" from the running kernel (the os_version the API expects).
    static std::string OsVersion();
};

} // namespace Pz
