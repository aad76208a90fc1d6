// A machine without OpenAL Soft: asking for a sound device says so in one line and the
// game runs on the silent back end. A program of its own: the library is loaded once a
// process.
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullBackend.h"
#include "engine/core/Log.h"
#include "engine/dynlib/SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace eng;

TEST(MissingSoundLibrary, ASoundDeviceRunsSilentNamingTheLibrary)
{
    SetSharedLibraryStandIn("libopenal.so.1", "libvantrel-absent.so.1");
    std::vector<std::pair<LogLevel, std::string>> log;
    Log::SetSink([&](LogLevel level, std::string_view line) { log.emplace_back(level, line); });

    EXPECT_FALSE(AudioSystem::Init(false));
    EXPECT_NE(AudioSystem::Null(), nullptr) << "the silent back end took over";
    EXPECT_FALSE(AudioSystem::Init(false)) << "asked again: still silent";
    AudioSystem::Shutdown();
    Log::SetSink(nullptr);

    ASSERT_EQ(log.size(), 2u);
    for (const auto& [level, line] : log) {
        EXPECT_EQ(level, LogLevel::Warning);
        EXPECT_EQ(line.rfind("audio: libopenal.so.1 could not be loaded", 0), 0u) << line;
        EXPECT_NE(line.find("; running silent"), std::string::npos) << line;
    }
}
