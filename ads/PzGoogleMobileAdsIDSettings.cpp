#include "ads/PzGoogleMobileAdsIDSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include <algorithm>

namespace Pz {
namespace {

constexpr const char* KEYS[] = {"ads.banner_unit", "ads.interstitial_unit", "ads.rewarded_unit", "ads.app_open_unit"};

std::unique_ptr<PzGoogleMobileAdsIDSettings>& Loaded()
{
    static std::unique_ptr<PzGoogleMobileAdsIDSettings> settings;
    return settings;
}
bool g_read = false;

PzGoogleMobileAdsIDSettings::AddID ReadIds(const std::string& prefix)
{
    using eng::Settings;
    return {Settings::GetString(prefix + "banner_unit"), Settings::GetString(prefix + "interstitial_unit"),
            Settings::GetString(prefix + "rewarded_unit"), Settings::GetString(prefix + "app_open_unit")};
}

template <class E> E Enum(const char* key, E fallback, int lo, int hi)
{
    const int v = eng::Settings::GetInt(key, static_cast<int>(fallback));
    if (v < lo || v > hi) {
        eng::Log::Warning(std::string("ads: ") + key + " = " + std::to_string(v) + " is not a known value; using " +
                          std::to_string(static_cast<int>(fallback)));
        return fallback;
    }
    return static_cast<E>(v);
}

} // namespace

PzGoogleMobileAdsIDSettings* PzGoogleMobileAdsIDSettings::I()
{
    if (!g_read) {
        g_read = true;
        const bool any = std::any_of(std::begin(KEYS), std::end(KEYS), [](const char* k) { return eng::Settings::Has(k); });
        if (!any) {
            eng::Log::Warning("ads: no ad unit settings (ads.*_unit); every ad kind is off");
        } else {
            auto s = std::make_unique<PzGoogleMobileAdsIDSettings>();
            s->adMobAndroidAdIDs = ReadIds("ads.");
            s->adMobiOSAdIDs = ReadIds("ads.ios.");
            s->bannerPos = Enum("ads.banner_pos", AD_POS::Bottom, 0, 6);
            s->screenOrientation = Enum("ads.screen_orientation", Orientation::Portrait, 0, 2);
            Loaded() = std::move(s);
        }
    }
    return Loaded().get();
}

void PzGoogleMobileAdsIDSettings::Reload()
{
    Loaded().reset();
    g_read = false;
}

PzGoogleMobileAdsIDSettings::AddID PzGoogleMobileAdsIDSettings::GoogleMobileAdsAndroidAdIDs()
{
    const PzGoogleMobileAdsIDSettings* s = I();
    return s ? s->adMobAndroidAdIDs : AddID{};
}

PzGoogleMobileAdsIDSettings::AddID PzGoogleMobileAdsIDSettings::GoogleMobileAdsIOSAdIDs()
{
    const PzGoogleMobileAdsIDSettings* s = I();
    return s ? s->adMobiOSAdIDs : AddID{};
}

std::string PzGoogleMobileAdsIDSettings::BannerID() { return GoogleMobileAdsAndroidAdIDs().BannerID; }
std::string PzGoogleMobileAdsIDSettings::InterstitialID() { return GoogleMobileAdsAndroidAdIDs().InterstitialID; }
std::string PzGoogleMobileAdsIDSettings::RewardedID() { return GoogleMobileAdsAndroidAdIDs().RewardedID; }
std::string PzGoogleMobileAdsIDSettings::AppOpenID() { return GoogleMobileAdsAndroidAdIDs().AppOpenID; }

AD_POS PzGoogleMobileAdsIDSettings::BannerPosition() { return BannerPos(); }
PzGoogleMobileAdsIDSettings::Orientation PzGoogleMobileAdsIDSettings::ScreenOrientation() { return AppScreenOrientation(); }

AD_POS PzGoogleMobileAdsIDSettings::BannerPos()
{
    const PzGoogleMobileAdsIDSettings* s = I();
    return s ? s->bannerPos : AD_POS::Bottom;
}

void PzGoogleMobileAdsIDSettings::SetBannerPos(AD_POS pos)
{
    if (PzGoogleMobileAdsIDSettings* s = I())
        s->bannerPos = pos;
}

PzGoogleMobileAdsIDSettings::Orientation PzGoogleMobileAdsIDSettings::AppScreenOrientation()
{
    const PzGoogleMobileAdsIDSettings* s = I();
    return s ? s->screenOrientation : Orientation::Portrait;
}

void PzGoogleMobileAdsIDSettings::SetAppScreenOrientation(Orientation o)
{
    if (PzGoogleMobileAdsIDSettings* s = I())
        s->screenOrientation = o;
}

} // namespace Pz
