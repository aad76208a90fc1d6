// What a recording keeps of a frame's input: here the mouse wheel, which scrolls lists.
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "game/Replay.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ReplayFileTest, WheelNotchesAreRecordedAndPlayedBackOnTheirFrame)
{
    eng::Engine::ResetAll();
    eng::Input::Reset();
    ReplayRecorder recorder;
    ReplayFile header;
    header.content = "0123456789abcdef";
    recorder.Begin(header);
    const float dt = 1.0f / 60.0f;
    eng::Input::BeginFrame();
    recorder.AfterFrame(0, dt);
    eng::Input::QueueScroll(-2.0f);
    eng::Input::BeginFrame();
    recorder.AfterFrame(1, dt);
    const std::string path = (std::filesystem::temp_directory_path() / "vantrel-wheel-replay.txt").string();
    std::string error;
    ASSERT_TRUE(recorder.Finish(path, 2, "fedcba9876543210", error)) << error;

    ReplayFile file;
    ASSERT_TRUE(file.Read(path, error)) << error;
    std::filesystem::remove(path);
    ReplayPlayer player(file);
    eng::Input::Reset();
    player.BeforeFrame(0);
    eng::Input::BeginFrame();
    EXPECT_EQ(eng::Input::scrollDelta(), 0.0f);
    player.BeforeFrame(1);
    eng::Input::BeginFrame();
    EXPECT_EQ(eng::Input::scrollDelta(), -2.0f);
    eng::Engine::ResetAll();
}
