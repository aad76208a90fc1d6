#pragma once
// Analytics: the game's entry to the analytics service. The boot sequence calls
// Initialize once per run; play reports progression and design events; the remote
// update reads the remote configuration through PzRemoteConfigSource::s_installed,
// which Initialize sets to the client.
//
// Settings: analytics.host (default the service's production host), analytics.game_key,
// analytics.secret_key (a secret: never logged), analytics.build. The queue is
// DATA/analytics.sqlite3 when the preferences live in a data folder, in memory
// otherwise. Events before Initialize (or after Shutdown) are not recorded.
#include "services/analytics/AnalyticsClient.h"

#include <memory>
#include <optional>
#include <string>

namespace Pz {

class Analytics {
public:
    // Builds the client from the settings (replacing one already running) and hooks
    // its per-frame update and the web layer's pump into the engine.
    static void Initialize();
    // The same with a configuration of the caller's (tests).
    static void Initialize(AnalyticsConfig config);
    // Ends the session (queued for the next run to send) and removes the client.
    static void Shutdown();

    static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01);
    static void NewDesignEvent(const std::string& eventId, std::optional<double> value = std::nullopt);
    // The cross-promotion banner's press on a promoted app: design event "Game_CR_" + appName.
    static void NewCrossPromotionEvent(const std::string& appName);

    static AnalyticsClient* Client();
    // The configuration Initialize() reads from the settings.
    static AnalyticsConfig ConfigFromSettings();
};

} // namespace Pz
