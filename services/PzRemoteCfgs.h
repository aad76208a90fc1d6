#pragma once
// PzRemoteCfgs: the local store of the values the remote configuration steers (ad
// pacing, rating prompts), integers in the preferences store. Readers always use the
// getters, so a value applied in an earlier run holds until a newer one arrives.
namespace Pz {

class PzRemoteCfgs {
public:
    static constexpr const char* FIRST_AD_SECONDS = "first_ad_seconds";
    static constexpr const char* AD_FREQUENCY_SECONDS = "ad_frequency_seconds";
    static constexpr const char* FIRST_AD_LEVEL = "first_ad_level";
    static constexpr const char* AD_FREQUENCY_LEVELS = "ad_frequency_levels";
    static constexpr const char* RATING_POP_UP = "rating_pop_up";
    static constexpr const char* PLEASE_RATE_POP_UP = "please_rate_pop_up";

    static int GetFirstAdSeconds();
    static void SetFirstAdSeconds(int v);
    static int GetAdFequencySeconds();
    static void SetAdFequencySeconds(int v);
    static int GetFirstAdLevel();
    static void SetFirstAdLevel(int v);
    static int GetAdFequencyLevels();
    static void SetAdFequencyLevels(int v);
    static int GetRatingPopUp();
    static void SetRatingPopUp(int v);
    static int GetPleaseRatePopUp();
    static void SetPleaseRatePopUp(int v);
};

} // namespace Pz
