#include "gameplay/level/PzGameManager.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "ui/UITextPopupMenu.h"

#include <string>

namespace Pz {

void PzGameManager::Awake()
{
    I = this;
    // The pop-up's video button asks the live manager (after the pop-up has closed, so
    // that a notice this opens stays up).
    UITextPopupMenu::showVideoAds = [](int place, int extraData) {
        PzGameManager* gm = I.Get();
        return gm && gm->ShowVideoAds(place, extraData);
    };
}

void PzGameManager::OnDestroy()
{
    if (I.Get() == this)
        I = nullptr;
}

void PzGameManager::ShowNotice(const std::string& buttonText)
{
    if (UITextPopupMenu* popup = UITextPopupMenu::instance.Get())
        popup->ShowText(ADS_NOT_AVAILABLE, buttonText, nullptr);
}

bool PzGameManager::ShowVideoAds(int p, int extraData)
{
    m_videoAdsPosition = -1;
    m_videoAdsExtraData = -1;
    m_timeSinceFinished = 0.0f;
    if (!IsRewardVideoLoaded()) {
        // Without a video no request goes out: a request the ad handler drops would
        // leave the end-of-level payout waiting for a result that never comes.
        eng::Log::Info("reward video " + std::to_string(p) + " (" + std::to_string(extraData) + "): none loaded");
        ShowNotice(GOT_IT);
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
