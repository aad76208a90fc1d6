// A machine without ffmpeg's libraries: the decoder is the null one, saying which library
// is missing, and a player stops with one error for the process. A program of its own:
// the decoder library is loaded once a process.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/dynlib/SharedLibrary.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"

extern "C" {
#include <libavcodec/version_major.h>
#include <libavutil/macros.h>
}

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace eng;

namespace {

const char* const AVCODEC = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);

TEST(MissingDecoderLibrary, TheNullDecoderTakesOverAndThePlayerStopsWithOneError)
{
    SetSharedLibraryStandIn(AVCODEC, "libvantrel-absent.so.1");
    std::vector<std::pair<LogLevel, std::string>> log;
    Log::SetSink([&](LogLevel level, std::string_view line) { log.emplace_back(level, line); });
    Engine::ResetAll();

    auto decoder = VideoDecoder::Create();
    ASSERT_NE(decoder, nullptr);
    std::string error;
    EXPECT_FALSE(decoder->Open("clip.mp4", VideoLimits{}, error));
    EXPECT_NE(error.find(std::string(AVCODEC) + " could not be loaded"), std::string::npos) << error;
    VideoFrame frame;
    EXPECT_FALSE(decoder->Next(frame, error));
    EXPECT_FALSE(VideoDecoder::Available());
    EXPECT_NE(VideoDecoder::LibraryError().find(AVCODEC), std::string::npos);

    for (int n = 0; n < 2; ++n) { // two videos: the library is one error, each video a warning
        auto* player = GameObject::Create("Video")->AddComponent<VideoPlayer>();
        player->SetUrl("clip.mp4");
        player->Play();
        for (int i = 0; i < 200 && player->isPlaying(); ++i) {
            Engine::RunFrames(1, 0.05f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->framesShown(), 0);
        EXPECT_NE(player->error().find(AVCODEC), std::string::npos) << player->error();
    }
    Engine::ResetAll();
    Log::SetSink(nullptr);

    int errors = 0, warnings = 0;
    for (const auto& [level, line] : log) {
        errors += level == LogLevel::Error;
        warnings += level == LogLevel::Warning;
        if (level == LogLevel::Error) {
            EXPECT_EQ(line.rfind("video decoding is off: " + std::string(AVCODEC) + " could not be loaded", 0), 0u)
                << line;
        }
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(warnings, 2);
}

} // namespace
