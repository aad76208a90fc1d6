#include "services/analytics/Analytics.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"

namespace Pz {
namespace {

std::unique_ptr<AnalyticsClient>& Current()
{
    static std::unique_ptr<AnalyticsClient> client;
    return client;
}

class UpdateSystem : public eng::EngineSystem {
public:
    void BeginFrame() override
    {
        if (AnalyticsClient* c = Current().get())
            c->Update();
    }
};

UpdateSystem& System()
{
    static UpdateSystem system;
    return system;
}

void Remove()
{
    if (PzRemoteConfigSource::s_installed == Current().get())
        PzRemoteConfigSource::s_installed = nullptr;
    Current().reset();
}

} // namespace

AnalyticsConfig Analytics::ConfigFromSettings()
{
    AnalyticsConfig c;
    c.host = eng::Settings::GetString("analytics.host", c.host);
    c.gameKey = eng::Settings::GetString("analytics.game_key");
    c.secretKey = eng::Settings::GetString("analytics.secret_key");
    c.build = eng::Settings::GetString("analytics.build", c.build);
    if (eng::Prefs::IsOpen())
        c.queuePath = eng::Application::persistentDataPath + "/analytics.sqlite3";
    return c;
}

void Analytics::Initialize() { Initialize(ConfigFromSettings()); }

void Analytics::Initialize(AnalyticsConfig config)
{
    Remove();
    // The web layer's back end is made first so that it outlives the client at exit.
    eng::WebRequests::Backend();
    Current() = std::make_unique<AnalyticsClient>(std::move(config));
    PzRemoteConfigSource::s_installed = Current().get();
    eng::Engine::AddSystem(&eng::WebRequests::PumpSystem());
    eng::Engine::AddSystem(&System());
}

void Analytics::Shutdown()
{
    if (Current())
        Current()->Shutdown();
    Remove();
}

void Analytics::NewProgressionEvent(ProgressionStatus status, const std::string& progression01)
{
    if (AnalyticsClient* c = Current().get())
        c->AddProgressionEvent(status, progression01);
}

void Analytics::NewDesignEvent(const std::string& eventId, std::optional<double> value)
{
    if (AnalyticsClient* c = Current().get())
        c->AddDesignEvent(eventId, value);
}

void Analytics::NewCrossPromotionEvent(const std::string& appName) { NewDesignEvent("Game_CR_" + appName); }

AnalyticsClient* Analytics::Client() { return Current().get(); }

} // namespace Pz
