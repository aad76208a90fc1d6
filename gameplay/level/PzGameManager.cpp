#include "gameplay/level/PzGameManager.h"

#include "engine/core/Reflect.h"

namespace Pz {

void PzGameManager::Awake() { I = this; }

void PzGameManager::OnDestroy()
{
    if (I.Get() == this)
        I = nullptr;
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
