#include "services/analytics/AnalyticsEvents.h"

#include <nlohmann/json.hpp>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <random>

namespace Pz {
namespace {

using nlohmann::json;

json Defaults(const EventAnnotations& a, int64_t clientTs, const char* category)
{
    json e = {{"v", 2},
              {"user_id", a.userId},
              {"client_ts", clientTs},
              {"sdk_version", AnalyticsEvents::SDK_VERSION},
              {"os_version", a.osVersion},
              {"manufacturer", a.manufacturer},
              {"device", a.device},
              {"platform", a.platform},
              {"session_id", a.sessionId},
              {"session_num", a.sessionNum},
              {"category", category}};
    if (!a.build.empty())
        e["build"] = a.build;
    return e;
}

bool PartChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '_' || c == '.' || c == '(' || c == ')' || c == '!' || c == '?';
}

} // namespace

std::string AnalyticsEvents::SessionStart(const EventAnnotations& a, int64_t clientTs)
{
    return Defaults(a, clientTs, "user").dump();
}

std::string AnalyticsEvents::SessionEnd(const EventAnnotations& a, int64_t clientTs, int64_t lengthSeconds)
{
    json e = Defaults(a, clientTs, "session_end");
    e["length"] = lengthSeconds < 0 ? 0 : lengthSeconds;
    return e.dump();
}

std::string AnalyticsEvents::Progression(const EventAnnotations& a, int64_t clientTs, ProgressionStatus status,
                                         const std::string& progression01, std::optional<int64_t> attemptNum)
{
    json e = Defaults(a, clientTs, "progression");
    e["event_id"] = std::string(StatusName(status)) + ":" + progression01;
    if (status != ProgressionStatus::Start && attemptNum)
        e["attempt_num"] = *attemptNum < 1 ? 1 : *attemptNum;
    return e.dump();
}

std::string AnalyticsEvents::Design(const EventAnnotations& a, int64_t clientTs, const std::string& eventId,
                                    std::optional<double> value)
{
    json e = Defaults(a, clientTs, "design");
    e["event_id"] = eventId;
    if (value)
        e["value"] = *value;
    return e.dump();
}

bool AnalyticsEvents::ValidPart(const std::string& part)
{
    if (part.empty() || part.size() > 64)
        return false;
    for (char c : part)
        if (!PartChar(c))
            return false;
    return true;
}

bool AnalyticsEvents::ValidDesignId(const std::string& eventId)
{
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t colon = eventId.find(':', start);
        if (!ValidPart(eventId.substr(start, colon == std::string::npos ? std::string::npos : colon - start)))
            return false;
        if (++parts > 5)
            return false;
        if (colon == std::string::npos)
            return true;
        start = colon + 1;
    }
}

const char* AnalyticsEvents::StatusName(ProgressionStatus status)
{
    switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
    }
    return "Start";
}

std::string AnalyticsEvents::InitBody(const EventAnnotations& a)
{
    json b = {{"platform", a.platform}, {"os_version", a.osVersion}, {"sdk_version", SDK_VERSION}, {"user_id", a.userId}};
    if (!a.build.empty())
        b["build"] = a.build;
    return b.dump();
}

std::string AnalyticsEvents::RemoteConfigsBody(const EventAnnotations& a)
{
    json b = json::parse(InitBody(a));
    b["session_id"] = a.sessionId;
    b["session_num"] = a.sessionNum;
    b["manufacturer"] = a.manufacturer;
    b["device"] = a.device;
    return b.dump();
}

std::string AnalyticsEvents::NewUuid()
{
    unsigned char b[16];
    // getentropy: the kernel's pool natively, crypto.getRandomValues in a browser.
    if (getentropy(b, sizeof(b)) != 0) {
        std::random_device rd;
        for (unsigned char& c : b)
            c = static_cast<unsigned char>(rd());
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80); // RFC 4122 variant
    char out[37];
    std::snprintf(out, sizeof(out), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

std::string AnalyticsEvents::OsVersion()
{
    utsname u{};
    int major = 0, minor = 0;
    if (uname(&u) == 0 && std::sscanf(u.release, "%d.%d", &major, &minor) >= 1)
        return "linux " + std::to_string(major) + "." + std::to_string(minor);
    return "linux 0";
}

} // namespace Pz
