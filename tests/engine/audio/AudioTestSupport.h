#pragma once
// Shared fixture of the audio tests: a clean engine on the null back end, the listener
// reset, captured log lines, and helpers for clips and temporary asset folders.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullBackend.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audiotest {

// A sine tone of the given length, named like a sound id.
inline eng::AudioClipPtr Tone(const std::string& name, float seconds, float hz = 440.0f)
{
    std::vector<float> s(static_cast<size_t>(seconds * eng::AudioClip::FREQUENCY));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / eng::AudioClip::FREQUENCY);
    return std::make_shared<const eng::AudioClip>(name, std::move(s));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Engine::ResetAll();
        eng::AudioListener::SetPause(false);
        eng::AudioListener::SetVolume(1.0f);
        eng::Log::SetEnabled(true);
        eng::Log::SetSink([this](eng::LogLevel, std::string_view line) { m_log.emplace_back(line); });
        m_oldAssets = eng::Resources::AssetDir();
    }
    void TearDown() override
    {
        eng::AudioSystem::Shutdown();
        eng::Engine::ResetAll();
        eng::AudioListener::SetPause(false);
        eng::Log::SetSink(nullptr);
        eng::Resources::SetAssetDir(m_oldAssets);
        eng::SoundBank::Clear();
        if (!m_assets.empty())
            std::filesystem::remove_all(m_assets);
    }

    // Switches to an empty temporary asset folder (patch files written with WriteAsset).
    void UseTempAssets()
    {
        m_assets = std::filesystem::temp_directory_path() /
                   ("vantrel-audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_assets / "sounds");
        eng::Resources::SetAssetDir(m_assets.string());
        eng::SoundBank::Clear();
    }
    void WriteAsset(const std::string& relative, const std::string& text)
    {
        std::ofstream(m_assets / relative) << text;
    }
    eng::NullBackend& Null()
    {
        eng::NullBackend* null = eng::AudioSystem::Null();
        EXPECT_NE(null, nullptr);
        return *null;
    }
    // Advances the engine clock by dt without running a whole frame.
    static void Advance(float dt)
    {
        eng::Time::unscaledTime += dt;
        eng::AudioSystem::Update();
    }

    std::vector<std::string> m_log;
    std::filesystem::path m_assets;
    std::string m_oldAssets;
};

} // namespace audiotest
