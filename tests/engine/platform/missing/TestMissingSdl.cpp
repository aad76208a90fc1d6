// A machine without SDL2: a window cannot be opened and says why in one line naming the
// library; links and haptics report it the same way, and nothing crashes. A program of
// its own: the library is loaded once a process.
#include "engine/core/Log.h"
#include "engine/dynlib/SharedLibrary.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UrlLauncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

TEST(MissingPlatformLibrary, NoWindowLinkOrHapticsAndEachSaysWhy)
{
    SetSharedLibraryStandIn("libSDL2-2.0.so.0", "libvantrel-absent.so.0");
    std::vector<std::string> log;
    Log::SetSink([&](LogLevel, std::string_view line) { log.emplace_back(line); });

    Platform platform;
    PlatformConfig config;
    config.forceOffscreen = true;
    std::string why;
    EXPECT_FALSE(platform.Init(config, why));
    EXPECT_EQ(why.rfind("libSDL2-2.0.so.0 could not be loaded", 0), 0u) << why;

    EXPECT_FALSE(UrlLauncher::Open("https://127.0.0.1/"));
    Haptics::Init();
    Haptics::Shutdown();
    Log::SetSink(nullptr);

    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("open url failed: libSDL2-2.0.so.0 could not be loaded", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("haptics: none (libSDL2-2.0.so.0 could not be loaded", 0), 0u) << log[1];
}
