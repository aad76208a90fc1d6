/*
 * Checks the settings page against a real preference store in a temporary directory. Pressing a
 * switch must change the player data or sound flag, the icon on the page and, for sound, the pause
 * state of the audio listener. Restart then drops what is held in memory and opens the same
 * directory again, so values seen afterwards come from the store. A page pointer from before a
 * restart must not be used after it.
 */
#include "ScreensTestSupport.h"

#include "engine/audio/AudioListener.h"
#include "ui/screens/UISettings.h"

#include <filesystem>
#include <unistd.h>

using namespace screenstest;

namespace {

class SettingsTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's store,
        // and removing the directory first drops anything left by an earlier process with the same
        // id.
        m_dir = std::filesystem::temp_directory_path() / ("settings_page_" + std::to_string(getpid()));
        std::filesystem::remove_all(m_dir);
        ASSERT_TRUE(eng::Prefs::Open(m_dir.string()));
    }
    void TearDown() override
    {
        // The store is closed before its directory is deleted. The audio pause is global state and
        // would otherwise carry over into the next test.
        eng::Prefs::Close();
        std::filesystem::remove_all(m_dir);
        eng::AudioListener::SetPause(false);
        ScreensTest::TearDown();
    }

    UISettings* OpenSettings()
    {
        UIHandler* handler = StartPages({"UIs/UISettings"});
        UISettings* page = handler ? handler->GetMenu<UISettings>() : nullptr;
        // A fatal ASSERT needs a function returning void, so this helper records a plain failure
        // and may return null; callers assert on the result before using it.
        EXPECT_NE(page, nullptr);
        if (page) {
            page->Enable(true);
            Settle();
        }
        return page;
    }
    // What a new run sees: a fresh engine over the same store.
    void Restart()
    {
        // Closing comes first and opening last, with the engine and both caches reset between.
        // With the caches left alone, the checks after a restart would pass on the old values even
        // if nothing had been written.
        eng::Prefs::Close();
        eng::Engine::ResetAll();
        UserData::ResetCaches();
        Pz::PzMusicSave::ResetCaches();
        eng::AudioListener::SetPause(false);
        ASSERT_TRUE(eng::Prefs::Open(m_dir.string()));
        Pz::PzMusicSave::Init();
    }

    std::filesystem::path m_dir;
};

TEST_F(SettingsTest, SwitchesShowTheirStateAndAreStoredForTheNextRun)
{
    UISettings* page = OpenSettings();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsModalUI());
    EXPECT_FALSE(Shown(page->m_vibrateOffIcon.Get()));
    EXPECT_FALSE(Shown(page->m_soundOffIcon.Get()));

    ASSERT_TRUE(Press("VibrateButton"));
    EXPECT_FALSE(UserData::IsVibrateOn());
    EXPECT_TRUE(Shown(page->m_vibrateOffIcon.Get()));
    EXPECT_FALSE(Shown(page->m_soundOffIcon.Get()));

    ASSERT_TRUE(Press("SoundButton"));
    EXPECT_FALSE(Pz::PzMusicSave::SoundIsOn);
    EXPECT_TRUE(eng::AudioListener::pause()) << "all audio pauses while sound is off";
    EXPECT_TRUE(Shown(page->m_soundOffIcon.Get()));

    Restart();
    page = OpenSettings();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(UserData::IsVibrateOn());
    EXPECT_FALSE(Pz::PzMusicSave::SoundIsOn);
    EXPECT_TRUE(Shown(page->m_vibrateOffIcon.Get()));
    EXPECT_TRUE(Shown(page->m_soundOffIcon.Get()));

    ASSERT_TRUE(Press("SoundButton"));
    ASSERT_TRUE(Press("VibrateButton"));
    EXPECT_FALSE(eng::AudioListener::pause());
    EXPECT_FALSE(Shown(page->m_vibrateOffIcon.Get()));
    EXPECT_FALSE(Shown(page->m_soundOffIcon.Get()));
    Restart();
    EXPECT_TRUE(UserData::IsVibrateOn());
    EXPECT_TRUE(Pz::PzMusicSave::SoundIsOn);
}

TEST_F(SettingsTest, TheBackdropClosesButThePanelDoesNot)
{
    UISettings* page = OpenSettings();
    ASSERT_NE(page, nullptr);
    // Neither switch lies under this point, so both settings must keep their value as well as the
    // page staying open.
    Tap(pagestest::CENTRE); // on the panel, between the two switches
    Settle();
    EXPECT_TRUE(page->IsEnabled());
    EXPECT_TRUE(UserData::IsVibrateOn());
    EXPECT_TRUE(Pz::PzMusicSave::SoundIsOn);

    Tap({540, 1800}); // the backdrop above the panel
    Settle();
    EXPECT_FALSE(page->gameObject().activeSelf());
}

} // namespace
