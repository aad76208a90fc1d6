#pragma once
// Fixture of the ad tests: a clean engine and preferences, the ad unit settings, and a
// scripted SDK under the real adapter and handler. Log lines are captured.
#include "tests/ads/FakeMobileAds.h"

#include "ads/PzAdsHandler.h"
#include "ads/PzGoogleAdsHandler.h"
#include "ads/PzGoogleMobileAdsIDSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace adstest {

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        Pz::PzAdsHandler::ResetRunState();
        eng::Prefs::Close();
        eng::Prefs::DeleteAll();
        eng::Settings::Clear();
        eng::Settings::Set("ads.banner_unit", "test/banner");
        eng::Settings::Set("ads.interstitial_unit", "test/interstitial");
        eng::Settings::Set("ads.rewarded_unit", "test/rewarded");
        eng::Settings::Set("ads.app_open_unit", "test/app-open");
        eng::Settings::Set("ads.test_device", "PHONE-1");
        Pz::PzGoogleMobileAdsIDSettings::Reload();
        eng::Log::SetEnabled(true);
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            m_log.emplace_back(line);
            if (level == eng::LogLevel::Error)
                m_errors.emplace_back(line);
        });
    }
    void TearDown() override
    {
        eng::Engine::ResetAll();
        Pz::PzAdsHandler::ResetRunState();
        eng::Log::SetSink(nullptr);
        eng::Settings::Clear();
        Pz::PzGoogleMobileAdsIDSettings::Reload();
    }

    // The scripted SDK, then the handler (its creation makes the adapter over it). The
    // handler's first frame has run: requests out, clock restarted +5.
    Pz::PzAdsHandler* Boot()
    {
        auto sdk = std::make_unique<FakeSdk>();
        m_sdk = sdk.get();
        eng::MobileAds::Install(std::move(sdk));
        Pz::PzAdsHandler* h = Pz::PzAdsHandler::Instance();
        eng::Engine::RunFrames(1);
        return h;
    }
    Pz::PzGoogleAdsHandler& Google() { return *Pz::PzGoogleAdsHandler::Instance(); }

    // The game clock (whole seconds are what pacing reads).
    static void SetClock(float seconds) { eng::Time::time = seconds; }

    bool Logged(const std::string& line) const
    {
        return std::find(m_log.begin(), m_log.end(), line) != m_log.end();
    }
    int CountLogged(const std::string& prefix) const
    {
        return static_cast<int>(std::count_if(m_log.begin(), m_log.end(),
                                               [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    FakeSdk* m_sdk = nullptr;
    std::vector<std::string> m_log;
    std::vector<std::string> m_errors;
};

} // namespace adstest
