#include "gameplay/level/PzGameManager.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <string>

namespace Pz {

void PzGameManager::Awake() { I = this; }

void PzGameManager::OnDestroy()
{
    if (I.Get() == this)
        I = nullptr;
}

bool PzGameManager::ShowVideoAds(int p, int extraData)
{
    m_videoAdsPosition = -1;
    m_videoAdsExtraData = -1;
    m_timeSinceFinished = 0.0f;
    if (!IsRewardVideoLoaded()) {
        eng::Log::Info("reward video " + std::to_string(p) + " (" + std::to_string(extraData) + "): none loaded");
        return false;
    }
    m_waittingForVideo = true;
    m_videoAdsPosition = p;
    m_videoAdsExtraData = extraData;
    return true;
}

void PzGameManager::Reflect(eng::Fields& f)
{
    f.Field("m_videoAdsPosition", m_videoAdsPosition);
    f.Field("m_videoAdsExtraData", m_videoAdsExtraData);
    f.Field("m_waittingForVideo", m_waittingForVideo);
    f.Field("m_timeSinceFinished", m_timeSinceFinished);
}

} // namespace Pz

ENG_REGISTER_COMPONENT(Pz::PzGameManager)
