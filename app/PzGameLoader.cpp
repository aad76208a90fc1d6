#include "app/PzGameLoader.h"

#include "ads/PzAdsHandler.h"
#include "ads/PzAppsFlyer.h"
#include "data/PzMusicSave.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "services/PzCrossPromotionHandler.h"
#include "services/PzGARemoteCfgs.h"
#include "services/PzNativeShare.h"
#include "services/analytics/Analytics.h"
#include "text/theLocalizer.h"
#include "ui/UIHandler.h"

namespace Pz {

std::optional<std::string> PzGameLoader::GameIcon()
{
    if (!_i)
        return std::nullopt;
    return _i->m_gameIcon;
}

void PzGameLoader::Reflect(eng::Fields& f)
{
    f.Field("UIPrefab", UIPrefab);
    f.Field("m_gameIcon", m_gameIcon);
}

void PzGameLoader::Awake()
{
    eng::Time::targetFrameRate = eng::Settings::GetInt("game.target_frame_rate", TARGET_FRAME_RATE);
    // The debug log follows the build's configuration; without one it goes off.
    eng::Log::SetEnabled(eng::Settings::GetBool("log.enabled", false));
    _i = this;
    PzMusicSave::Init();
    theLocalizer::Initialize();
    // The analytics client starts at most once per run, however often the loading
    // scene is entered.
    if (!GA_hasInitializeBeenCalled) {
        Analytics::Initialize();
        GA_hasInitializeBeenCalled = true;
    }
    theLocalizer::Initialize();
    PzCrossPromotionHandler::Initialize();
    PzNativeShare::Initialize();
    PzAdsHandler::Initialize();
    // The page manager persists: a loader entered again finds it and makes no second one.
    if (!UIHandler::I()) {
        if (eng::GameObject* prefab = UIPrefab.Get())
            eng::Instantiate(*prefab);
        else
            eng::Log::Warning("PzGameLoader on \"" + gameObject().name() + "\": no UIPrefab; the game runs without pages");
    }
}

void PzGameLoader::Start()
{
    PzGARemoteCfgs::UpdateConfigs();
    PzAppsFlyer::Initialize();
    PzAdsHandler::Initialize();
}

void PzGameLoader::OnDestroy()
{
    if (_i == this)
        _i = nullptr;
}

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PzGameLoader)
