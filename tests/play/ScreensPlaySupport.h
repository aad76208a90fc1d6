#pragma once
// Shared fixture of the screen play tests: the real game booted headless from its start
// scene over a preferences store on disk, so that a "restart" is a fresh engine over the
// same data folder. The calendar is pinned to a fixed date and moved by the game's own
// day-offset setting. Pages are driven only by a player's presses: a finger down on the
// screen centre of a shown button, found by its object name on a page that takes
// touches, and lifted a few frames later.
#include "tests/app/AppTestSupport.h"

#include "data/DailyReward.h"
#include "data/PzMusicSave.h"
#include "data/UserData.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/level/TqGameManager.h"
#include "gameplay/level/TqLevelManager.h"
#include "gameplay/level/TqResourcesManager.h"
#include "ui/UIHandler.h"
#include "ui/UIPage.h"
#include "ui/screens/UIHome.h"
#include "ui/screens/UISkins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace screensplay {

constexpr float FRAME = 1.0f / 60.0f;
// The device's local date in every run; runs move away from it by the day offset.
inline const CalendarDate BASE_DAY{2024, 3, 9};

class ScreensPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-screens-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dataDir = pattern;
    }
    void TearDown() override
    {
        Shutdown();
        std::filesystem::remove_all(m_dataDir);
    }

    // ---- runs ----

    // A returning player's store before the first boot: past the first level, tutorial
    // seen, character 0, and the day of BASE_DAY already counted.
    void StoreReturningPlayer(int level = 1, int diamonds = 0)
    {
        WithStore([&] {
            UserData::SetNewVersion();
            UserData::SetTUTShown();
            UserData::SetCurrCharacter(0);
            UserData::SetCurrLevel(level);
            UserData::SetDiamonds(diamonds);
            UserData::SetLastDay(DailyReward::DayKey(BASE_DAY));
        });
    }
    // Runs `edit` with the store of the data folder open, outside any run.
    void WithStore(const std::function<void()>& edit)
    {
        ASSERT_TRUE(eng::Prefs::Open(m_dataDir));
        UserData::ResetCaches();
        edit();
        eng::Prefs::Close();
        UserData::ResetCaches();
    }

    // Starts the game as the executable does, `dayOffset` days after BASE_DAY, and runs
    // until the game scene's home page is shown. False when it never was.
    bool Boot(int dayOffset = 0)
    {
        Shutdown();
        eng::Settings::Clear();
        if (!eng::Settings::LoadDefault())
            return false;
        eng::Settings::Set(std::string(DailyReward::DAY_OFFSET_SETTING), std::to_string(dayOffset));
        for (const std::string& keyValue : m_settings)
            eng::Settings::ApplyOverride(keyValue);
        DailyReward::SetClock([] { return BASE_DAY; });
        m_errors.clear();
        eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error)
                m_errors.emplace_back(line);
        });
        eng::Application::persistentDataPath = m_dataDir;
        eng::Screen::SetSize(540, 960);
        if (!eng::Prefs::Open(m_dataDir))
            return false;
        eng::Random::InitState(3);
        if (!eng::Physics::LoadSettings())
            return false;
        eng::AudioSystem::Init(true);
        Pz::PzMusicSave::SetAudioPauseHandler([](bool paused) { eng::AudioListener::SetPause(paused); });
        m_running = true;
        eng::SceneManager::LoadScene(eng::Settings::GetString("game.start_scene", "FirstScene"));
        return RunUntil([] { return PageShown(typeid(UIHome)); }, 900);
    }

    // The end of a run: what a fresh process would start from, the store on disk kept.
    void Shutdown()
    {
        if (!m_running)
            return;
        m_running = false;
        m_onFrame = nullptr;
        eng::Prefs::Save();
        eng::Engine::ResetAll();
        eng::AudioSystem::Shutdown();
        eng::AudioListener::SetPause(false);
        Pz::PzMusicSave::SetAudioPauseHandler(nullptr);
        apptest::ResetRunState(false);
        TqLevelManager::ResetRunState();
        DailyReward::ResetRunState();
        UISkins::GotoBottleSkin = -1;
        UISkins::GotoCharacterSkin = -1;
        eng::Settings::Clear();
        eng::Log::SetSink(nullptr);
    }

    void Frame()
    {
        eng::Engine::Frame(FRAME);
        if (m_onFrame)
            m_onFrame();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Runs frames until done() holds; false when it did not within maxFrames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    // ---- pages ----

    static UIPage* Page(const std::type_info& type)
    {
        const UIHandler* pages = UIHandler::I();
        return pages ? pages->GetMenu(type) : nullptr;
    }
    template <class T> static T* Page()
    {
        const UIHandler* pages = UIHandler::I();
        return pages ? pages->GetMenu<T>() : nullptr;
    }
    // Open (enabled) and on screen.
    static bool PageOpen(const std::type_info& type)
    {
        const UIPage* p = Page(type);
        return p && p->gameObject().activeInHierarchy() && p->IsEnabled();
    }
    // Open and all faded in.
    static bool PageShown(const std::type_info& type)
    {
        const UIPage* p = Page(type);
        return PageOpen(type) && p->TransitionFactor() >= 0.99f;
    }

    // The screen point at `where` (fractions of its rectangle) of the shown button of
    // that name on a page that takes touches: the open pages topmost first, down to the
    // first modal one.
    static eng::Button* FindButton(const std::string& name, glm::vec2 where, glm::vec2& point)
    {
        const UIHandler* pages = UIHandler::I();
        if (!pages)
            return nullptr;
        for (const auto& ref : pages->ActivedMenus()) {
            const UIPage* page = ref.Get();
            if (!page || !page->gameObject().activeInHierarchy() || !page->IsEnabled() || page->m_dontUseRaycaster)
                continue;
            for (const auto& b : page->m_buttons) {
                eng::Button* button = b.Get();
                const auto* rect = button ? eng::RectTransform::Cast(&button->transform()) : nullptr;
                if (!rect || !button->isActiveAndEnabled() || !button->IsInteractable() ||
                    button->gameObject().name() != name)
                    continue;
                const auto c = rect->GetWorldCorners();
                const glm::vec2 lo = glm::min(glm::vec2(c[0]), glm::vec2(c[2]));
                const glm::vec2 hi = glm::max(glm::vec2(c[0]), glm::vec2(c[2]));
                if (hi.x <= lo.x || hi.y <= lo.y)
                    continue;
                point = lo + (hi - lo) * where;
                return page->TransitionFactor() >= 0.99f ? button : nullptr;
            }
            if (page->IsModalUI())
                return nullptr;
        }
        return nullptr;
    }

    // A player's press: waits until the button is shown and stands still (panels slide
    // in), then a finger down on it, lifted three frames later. True when the button's
    // click listeners ran.
    bool Press(const std::string& name, glm::vec2 where = glm::vec2(0.5f), int maxFrames = 300)
    {
        eng::Button* button = nullptr;
        glm::vec2 point(0.0f);
        glm::vec2 last(-1.0f);
        const bool found = RunUntil(
            [&] {
                glm::vec2 p(0.0f);
                button = FindButton(name, where, p);
                const bool still = button && glm::length(p - last) < 0.5f;
                last = button ? p : glm::vec2(-1.0f);
                point = p;
                return still;
            },
            maxFrames);
        if (!found) {
            ADD_FAILURE() << "no shown button \"" << name << "\" to press";
            return false;
        }
        int clicks = 0;
        const eng::Ref<eng::Button> ref = button;
        const auto id = button->onClick().AddListener([&clicks] { ++clicks; });
        eng::Input::QueuePointer({eng::PointerPhase::Down, point, 1});
        Frames(3);
        eng::Input::QueuePointer({eng::PointerPhase::Up, point, 0});
        Frame();
        if (eng::Button* b = ref.Get())
            b->onClick().RemoveListener(id);
        EXPECT_EQ(clicks, 1) << "the press on \"" << name << "\" did not reach it";
        return clicks == 1;
    }

    // ---- what the player sees ----

    static std::string TextOf(const eng::TextGraphic* t) { return t ? t->text() : std::string(); }
    static std::string TextOf(const eng::GameObject* o)
    {
        const eng::TextGraphic* t = o ? o->GetComponentInChildren<eng::TextGraphic>(true) : nullptr;
        return TextOf(t);
    }
    static bool Shown(const eng::GameObject* o) { return o && o->activeInHierarchy(); }
    static bool Shown(const eng::Component* c) { return c && c->gameObject().activeInHierarchy(); }

    // The level's resources table, as the pages reach it.
    static const TqResourcesManager* Table()
    {
        const TqGameManager* gm = TqGameManager::I.Get();
        return gm ? gm->m_rsManager.Get() : nullptr;
    }

    std::string Errors() const
    {
        std::string all;
        for (const auto& e : m_errors)
            all += e + "\n";
        return all;
    }

    std::string m_dataDir;
    std::vector<std::string> m_settings; // "KEY=VALUE" overrides of the next boots
    std::vector<std::string> m_errors;
    std::function<void()> m_onFrame;
    bool m_running = false;
};

} // namespace screensplay
