#include "services/PzGARemoteCfgs.h"

#include "ads/PzAdsHandler.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "services/PzRemoteCfgs.h"
#include "services/PzRemoteConfigSource.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Pz {
namespace {

struct RemoteKey {
    const char* key;
    const char* fallback;
};
constexpr RemoteKey AD_ON_KEY{PzGARemoteCfgs::AD_ON, "0"};
constexpr RemoteKey FIRST_AD_KEY{PzGARemoteCfgs::FIRST_AD, "90"};
constexpr RemoteKey FREQ_AD_KEY{PzGARemoteCfgs::FREQ_AD, "60"};

// Seconds below 0 mean nothing: they count as 0 (an interstitial at every chance).
int Seconds(const char* key, int v)
{
    if (v < 0) {
        eng::Log::Warning(std::string("remote config: ") + key + " " + std::to_string(v) + " is negative; using 0");
        return 0;
    }
    if (v > PzGARemoteCfgs::MAX_SENSIBLE_SECONDS)
        eng::Log::Warning(std::string("remote config: ") + key + " " + std::to_string(v) +
                          " s is more than a day; interstitials practically stop");
    return v;
}

} // namespace

std::optional<int> PzGARemoteCfgs::ParseInt(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        ++end;
    if (*end != '\0')
        return std::nullopt;
    return static_cast<int>(v);
}

void PzGARemoteCfgs::UpdateConfigs()
{
    const PzRemoteConfigSource* source = PzRemoteConfigSource::s_installed;
    if (m_isUpdate || !source || !source->IsRemoteConfigsReady())
        return;
    const auto read = [source](const RemoteKey& k) {
        const std::string text = source->GetRemoteConfigsValueAsString(k.key, k.fallback);
        const std::optional<int> v = ParseInt(text);
        if (!v)
            eng::Log::Warning(std::string("remote config: ") + k.key + " \"" + text +
                              "\" is not a whole number; the stored values stay, tried again at the next game start");
        return v;
    };
    // All three parse before anything is stored: a bad value changes nothing.
    const std::optional<int> adOn = read(AD_ON_KEY);
    const std::optional<int> firstAd = read(FIRST_AD_KEY);
    const std::optional<int> freqAd = read(FREQ_AD_KEY);
    if (!adOn || !firstAd || !freqAd)
        return;
    const int first = Seconds(FIRST_AD, *firstAd);
    const int freq = Seconds(FREQ_AD, *freqAd);
    PzRemoteCfgs::SetFirstAdSeconds(first);
    PzRemoteCfgs::SetAdFequencySeconds(freq);
    SetFirstAd(first);
    SetFreqAd(freq);
    SetAdOn(*adOn == 1);
    eng::Log::Info("ad_on " + std::to_string(*adOn));
    eng::Log::Info("first_ad " + std::to_string(*firstAd));
    eng::Log::Info("freq_ad " + std::to_string(*freqAd));
    m_isUpdate = true;
    if (PzAdsHandler* ads = PzAdsHandler::Live())
        ads->ResetTimer(0);
}

void PzGARemoteCfgs::Init()
{
    PzRemoteCfgs::SetFirstAdLevel(1000000);
    PzRemoteCfgs::SetAdFequencyLevels(1000000);
    PzRemoteCfgs::SetFirstAdSeconds(GetFirstAd());
    PzRemoteCfgs::SetAdFequencySeconds(GetFreqAd());
    SetAdOn(IsAdOn());
}

int PzGARemoteCfgs::GetFirstAd() { return eng::Prefs::GetInt(FIRST_AD, 90); }

void PzGARemoteCfgs::SetFirstAd(int v)
{
    eng::Prefs::SetInt(FIRST_AD, v);
    PzRemoteCfgs::SetFirstAdSeconds(GetFirstAd());
}

int PzGARemoteCfgs::GetFreqAd() { return eng::Prefs::GetInt(FREQ_AD, 60); }

void PzGARemoteCfgs::SetFreqAd(int v)
{
    eng::Prefs::SetInt(FREQ_AD, v);
    PzRemoteCfgs::SetAdFequencySeconds(GetFreqAd());
}

bool PzGARemoteCfgs::IsAdOn() { return eng::Prefs::GetInt(AD_ON, 0) == 1; }

void PzGARemoteCfgs::SetAdOn(bool isOn)
{
    eng::Prefs::SetInt(AD_ON, isOn ? 1 : 0);
    PzAdsHandler* ads = PzAdsHandler::Live();
    if (!ads)
        return;
    if (!isOn) {
        ads->HideBanner();
        ads->NoBanner = true;
        ads->NoInterstitial = true;
    } else {
        ads->NoBanner = false;
        ads->NoInterstitial = false;
    }
}

} // namespace Pz
