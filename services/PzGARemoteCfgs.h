#pragma once
// PzGARemoteCfgs: copies the analytics service's remote values ("ad_on", "first_ad",
// "freq_ad") into the local store once per run, the first time the service reports its
// remote configuration ready, and switches banners and interstitials on or off. The
// service is reached only through PzRemoteConfigSource::s_installed.
#include <optional>
#include <string>

namespace Pz {

class PzGARemoteCfgs {
public:
    static constexpr const char* FIRST_AD = "first_ad";
    static constexpr const char* FREQ_AD = "freq_ad";
    static constexpr const char* AD_ON = "ad_on";
    // Seconds beyond a day are taken as given (ads practically off) but logged.
    static constexpr int MAX_SENSIBLE_SECONDS = 24 * 60 * 60;

    static inline bool m_isUpdate = false;

    static void UpdateConfigs();
    static void Init();

    static int GetFirstAd();
    static void SetFirstAd(int v);
    static int GetFreqAd();
    static void SetFreqAd(int v);
    static bool IsAdOn();
    static void SetAdOn(bool isOn);

    // A decimal 32-bit integer (blanks around it allowed), or none.
    static std::optional<int> ParseInt(const std::string& text);
};

} // namespace Pz
