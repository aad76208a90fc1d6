#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UrlLauncher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace eng;

namespace {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink ignores the level, so tests that count lines see info lines too. It captures
        // this and must be gone before the fixture is destroyed.
        Log::SetSink([this](LogLevel, std::string_view line) { m_lines.emplace_back(line); });
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() / (std::string("vantrel-services-") + info->name());
        // Clears what a run that stopped before TearDown may have left behind.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        Log::SetSink(nullptr);
        Application::openUrlHandler = nullptr;
        std::filesystem::remove_all(m_dir);
    }
    std::vector<std::string> m_lines;
    std::filesystem::path m_dir;
};

TEST_F(ServicesTest, OnlyWebMailAndStoreLinksAreOpened)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.vantrel.kickcaps", true},
        {"HTTP://example.invalid/a", true},
        {"mailto:support@example.invalid", true},
        {"market://details?id=com.vantrel.kickcaps", true},
        {"https:", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.invalid/a b", false},
        {"https://example.invalid/\n--x", false},
        {"/usr/bin/xterm", false},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(UrlLauncher::IsAllowed(c.url, &reason), c.allowed) << c.url;
        // A reason is given exactly when the link is refused. The string is new for each case, so
        // an earlier reason cannot carry over.
        EXPECT_EQ(reason.empty(), c.allowed) << c.url;
    }
    // The prefix is 24 characters, so this link is MAX_LENGTH + 24 long and fails on length alone.
    EXPECT_FALSE(UrlLauncher::IsAllowed("https://example.invalid/" + std::string(UrlLauncher::MAX_LENGTH, 'a')));
}

TEST_F(ServicesTest, ARefusedLinkThroughTheApplicationIsLoggedAndNotOpened)
{
    UrlLauncher::Install();
    ASSERT_TRUE(Application::openUrlHandler);
    Application::OpenURL("file:///etc/passwd");
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_NE(m_lines[0].find("refused"), std::string::npos) << m_lines[0];
}

TEST_F(ServicesTest, WithoutADeviceEveryPatternIsALogLine)
{
    Haptics::Shutdown();
    ASSERT_FALSE(Haptics::hasDevice());
    Haptics::Play(HapticPattern::Heavy);
    Haptics::Play(HapticPattern::Light);
    Haptics::Vibrate();
    // The whole list is compared, so a changed order or an extra line fails too.
    EXPECT_EQ(m_lines, (std::vector<std::string>{"haptic: heavy", "haptic: light", "haptic: vibrate"}));
    for (HapticPattern p : {HapticPattern::Light, HapticPattern::Medium, HapticPattern::Heavy, HapticPattern::Success,
                            HapticPattern::Failure, HapticPattern::Vibrate}) {
        EXPECT_GT(Haptics::Strength(p), 0.0f);
        EXPECT_LE(Haptics::Strength(p), 1.0f);
        EXPECT_GT(Haptics::Milliseconds(p), 0);
    }
    EXPECT_LT(Haptics::Strength(HapticPattern::Light), Haptics::Strength(HapticPattern::Heavy));
}

TEST_F(ServicesTest, TheDataFolderIsTheRequestedOneOrTheUsersAndIsCreated)
{
    std::string error;
    const std::string asked = (m_dir / "a" / "b").string();
    // Both missing levels, a and b, are created, and the trailing slash is dropped from the
    // result.
    EXPECT_EQ(DataFolder::Resolve(asked + "/", error), asked);
    EXPECT_TRUE(std::filesystem::is_directory(asked));

    const std::filesystem::path file = m_dir / "plain-file";
    std::ofstream(file) << "x";
    EXPECT_EQ(DataFolder::Resolve(file.string(), error), "");
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;

    // The last argument overwrites a value already set, so the result does not depend on the
    // machine's own environment.
    setenv("XDG_DATA_HOME", m_dir.string().c_str(), 1);
    const std::string user = DataFolder::Resolve("", error);
    EXPECT_EQ(user, (m_dir / DataFolder::APP_NAME).string()) << error;
    EXPECT_TRUE(std::filesystem::is_directory(user));
}

} // namespace

namespace {

// A player's window with no display to show it on: refused at once with the reason,
// rather than played offscreen to nobody. Asking for offscreen still gets it.
TEST(DisplayCheck, AWindowForAPlayerNeedsADisplayUnlessOffscreenIsAskedFor)
{
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    {
        eng::Platform platform;
        eng::PlatformConfig config;
        config.hidden = true;
        config.requireDisplay = true;
        std::string error;
        EXPECT_FALSE(platform.Init(config, error)) << "driver " << platform.videoDriver();
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(platform.initialised());
    }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        eng::Platform platform;
        eng::PlatformConfig config;
        config.hidden = true;
        config.requireDisplay = true;
        std::string error;
        if (!platform.Init(config, error))
            GTEST_SKIP() << "no offscreen GL on this machine: " << error;
        EXPECT_TRUE(platform.offscreen());
    }
    if (!display.empty())
        ::setenv("DISPLAY", display.c_str(), 1);
}

} // namespace
