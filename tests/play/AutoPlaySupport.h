#pragma once
// Shared fixture of the bot's play tests: a fresh data folder, the real scenes booted
// from the start scene as the executable does, and a run of the bot counted by the run
// report.
#include "tests/app/AppTestSupport.h"

#include "game/AutoPlayer.h"
#include "game/RunReport.h"

#include "data/UserData.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "gameplay/level/TqLevelManager.h"
#include "ui/UIHandler.h"
#include "ui/UIPage.h"
#include "ui/screens/UICharacterSelect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace autoplaytest {

class AutoPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bot-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dataDir = pattern;
    }
    void TearDown() override
    {
        Shutdown();
        std::filesystem::remove_all(m_dataDir);
    }

    // Opens the store and loads the start scene, as the executable does. A returning
    // player has seen the tutorial.
    void Boot(bool tutorialSeen, uint64_t seed = 1, int level = -1)
    {
        apptest::ResetRunState(false);
        TqLevelManager::ResetRunState();
        eng::Settings::Clear();
        ASSERT_TRUE(eng::Settings::LoadDefault());
        eng::Settings::Set("log.enabled", "false");
        eng::Log::SetEnabled(false);
        eng::Application::persistentDataPath = m_dataDir;
        eng::Screen::SetSize(540, 960);
        ASSERT_TRUE(eng::Prefs::Open(m_dataDir));
        eng::Random::InitState(seed);
        ASSERT_TRUE(eng::Physics::LoadSettings());
        eng::AudioSystem::Init(true);
        if (tutorialSeen)
            UserData::SetTUTShown();
        if (level >= 0) {
            UserData::SetNewVersion(); // past the built-in first level
            UserData::SetCurrLevel(level);
        }
        eng::SceneManager::LoadScene(eng::Settings::GetString("game.start_scene", "FirstScene"));
    }
    // A first run opens the character choice over the level; a player confirms the
    // character offered with its "SelectedButton".
    static void ConfirmCharacterChoice()
    {
        const UIHandler* pages = UIHandler::I();
        const UIPage* choice = pages ? pages->GetMenu(typeid(UICharacterSelect)) : nullptr;
        if (!choice || !choice->IsEnabled() || choice->TransitionFactor() < 0.99f)
            return;
        for (const auto& ref : choice->m_buttons) {
            const eng::Button* b = ref.Get();
            const auto* rect = b ? dynamic_cast<const eng::RectTransform*>(&b->transform()) : nullptr;
            if (rect && b->isActiveAndEnabled() && b->gameObject().name() == "SelectedButton") {
                const auto corners = rect->GetWorldCorners();
                eng::Input::QueueTap(0.5f * (glm::vec2(corners[0]) + glm::vec2(corners[2])));
                return;
            }
        }
    }

    void Shutdown()
    {
        m_report.reset();
        eng::Engine::ResetAll();
        eng::AudioSystem::Shutdown();
        apptest::ResetRunState(false);
        TqLevelManager::ResetRunState();
        eng::Settings::Clear();
    }

    // Runs with the bot until `levels` level ends or maxFrames.
    AutoPlayer* Play(float missRate, int levels, uint64_t seed = 1, int maxFrames = 9000)
    {
        m_report = std::make_unique<RunReport>(nullptr);
        AutoPlayer* bot = AutoPlayer::Create(missRate, seed);
        for (int i = 0; i < maxFrames && m_report->LevelEnds() < levels; ++i) {
            m_report->Frame(1.0f / 60.0f);
            if (m_onFrame)
                m_onFrame();
        }
        return bot;
    }

    std::vector<std::string> LevelLines() const
    {
        return m_report ? m_report->Lines() : std::vector<std::string>{};
    }

    std::string m_dataDir;
    std::unique_ptr<RunReport> m_report;
    std::function<void()> m_onFrame;
};

inline bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace autoplaytest
