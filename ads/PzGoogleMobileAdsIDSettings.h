#pragma once
// PzGoogleMobileAdsIDSettings: the ad unit identifiers and the banner position, build
// settings of the shipped configuration ("ads.*" in assets/settings.json). An empty
// identifier switches its ad kind off.
#include <memory>
#include <string>

namespace Pz {

// Banner positions; the values are the SDK's.
enum class AD_POS : int { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

class PzGoogleMobileAdsIDSettings {
public:
    struct AddID {
        std::string BannerID;
        std::string InterstitialID;
        std::string RewardedID;
        std::string AppOpenID;
    };
    enum class Orientation : int { Unknown = 0, Portrait = 1, Landscape = 2 };

    AddID adMobAndroidAdIDs;
    AddID adMobiOSAdIDs;
    AD_POS bannerPos = AD_POS::Bottom;
    Orientation screenOrientation = Orientation::Portrait;

    // Read from the settings on first use and kept; none when no ad setting exists.
    static PzGoogleMobileAdsIDSettings* I();
    // Tests: read the settings again at the next I().
    static void Reload();

    static std::string BannerID();
    static std::string InterstitialID();
    static std::string RewardedID();
    static std::string AppOpenID();
    static AD_POS BannerPosition();
    static Orientation ScreenOrientation();
    static AddID GoogleMobileAdsAdIDs() { return GoogleMobileAdsAndroidAdIDs(); }
    static AddID GoogleMobileAdsAndroidAdIDs();
    static AddID GoogleMobileAdsIOSAdIDs();
    static AD_POS BannerPos();
    static void SetBannerPos(AD_POS pos);
    static Orientation AppScreenOrientation();
    static void SetAppScreenOrientation(Orientation o);
};

} // namespace Pz
