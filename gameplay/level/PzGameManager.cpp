#include "gameplay/level/PzGameManager.h"

#include "ads/PzAdsHandler.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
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

bool PzGameManager::IsRewardVideoLoaded()
{
    const PzAdsHandler* ads = PzAdsHandler::Live();
    return ads && ads->IsRewardBasedVideoLoaded();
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
    m_waitedSeconds = 0.0f;
    if (PzAdsHandler* ads = PzAdsHandler::Live()) {
        ads->ShowRewardBasedVideo(false);
        if (ads->VideoResult() == VIDEO_AD_STATUS::INVALID) { // no network could start it
            eng::Log::Warning("reward video " + std::to_string(p) + ": the ad network could not start it");
            OnRewared(false);
        }
    }
    return true;
}

void PzGameManager::Update()
{
    if (!m_waittingForVideo)
        return;
    // Real time: the game's clock stands still while the video is on screen.
    const float dt = eng::Time::unscaledDeltaTime;
    PzAdsHandler* ads = PzAdsHandler::Live();
    if (ads && ads->IsRewaredVideoFinished()) {
        if (m_timeSinceFinished >= RESULT_DELAY) {
            OnRewared(ads->IsRewaredVideoShown());
            return;
        }
        m_timeSinceFinished += dt;
        return;
    }
    m_timeSinceFinished = 0.0f;
    m_waitedSeconds += dt;
    const float limit = eng::Settings::GetFloat("ads.reward_timeout_seconds", DEFAULT_REWARD_TIMEOUT);
    if (!ads || m_waitedSeconds > limit) {
        eng::Log::Error("reward video " + std::to_string(m_videoAdsPosition) + ": no result within " +
                        std::to_string(static_cast<int>(limit)) + " s; given up, not earned");
        OnRewared(false);
    }
}

void PzGameManager::OnRewared(bool /*success*/)
{
    m_videoAdsPosition = -1;
    m_videoAdsExtraData = -1;
    m_waittingForVideo = false;
    m_timeSinceFinished = 0.0f;
    if (PzAdsHandler* ads = PzAdsHandler::Live()) {
        ads->ResetRewardedVideoFlags();
        ads->RequestRewaredVideo();
        ads->ResetTimer(0);
    }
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
