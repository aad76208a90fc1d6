#include "VideoFixture.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoTextures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace eng;

namespace {

const std::vector<glm::ivec3> COLOURS = {{230, 30, 30}, {30, 200, 40}, {30, 60, 220}, {240, 240, 240}};

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ResetAll();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() / (std::string("vantrel-video-") + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_video = (m_dir / "clip.mp4").string();
        ASSERT_TRUE(videotest::WriteSolidVideo(m_video, 64, 48, COLOURS));
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level != LogLevel::Info)
                m_log.emplace_back(line);
        });
    }
    void TearDown() override
    {
        Engine::ResetAll();
        Log::SetSink(nullptr);
        std::filesystem::remove_all(m_dir);
    }

    // Frames of 0.05 s until pred holds (at most n); the worker gets real time to decode.
    template <class P> static bool FramesUntil(P pred, int n = 400)
    {
        for (int i = 0; i < n; ++i) {
            if (pred())
                return true;
            Engine::RunFrames(1, 0.05f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    static glm::ivec3 Centre(const VideoTexture& t)
    {
        const size_t i = (static_cast<size_t>(t.height / 2) * t.width + t.width / 2) * 4;
        return {t.rgba[i], t.rgba[i + 1], t.rgba[i + 2]};
    }
    static bool Near(glm::ivec3 a, glm::ivec3 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::ivec3(20))); }

    std::filesystem::path m_dir;
    std::string m_video;
    std::vector<std::string> m_log;
};

TEST_F(VideoTest, TheDecoderGivesEveryFrameInOrderWithItsTime)
{
    auto decoder = VideoDecoder::Create();
    std::string error;
    ASSERT_TRUE(decoder->Open(m_video, VideoLimits{}, error)) << error;
    EXPECT_EQ(decoder->width(), 64);
    EXPECT_EQ(decoder->height(), 48);
    VideoFrame frame;
    for (size_t i = 0; i < COLOURS.size(); ++i) {
        ASSERT_TRUE(decoder->Next(frame, error)) << i << ": " << error;
        EXPECT_NEAR(frame.time, 0.1 * static_cast<double>(i), 1e-6);
        const size_t c = (24 * 64 + 32) * 4;
        EXPECT_TRUE(Near({frame.rgba[c], frame.rgba[c + 1], frame.rgba[c + 2]}, COLOURS[i])) << "frame " << i;
    }
    EXPECT_FALSE(decoder->Next(frame, error));
    EXPECT_EQ(error, "");
    ASSERT_TRUE(decoder->Rewind(error));
    ASSERT_TRUE(decoder->Next(frame, error));
    EXPECT_NEAR(frame.time, 0.0, 1e-6);
}

TEST_F(VideoTest, APlayerFollowsTheGameClockHoldsWhilePausedAndLoops)
{
    auto* player = GameObject::Create("Video")->AddComponent<VideoPlayer>();
    player->SetUrl(m_video);
    player->SetLooping(true);
    player->Prepare();
    ASSERT_TRUE(FramesUntil([&] { return player->framesShown() == 1; }));
    const VideoTexture* tex = VideoTextures::Find(player->texture());
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width, 64);
    EXPECT_TRUE(Near(Centre(*tex), COLOURS[0])) << "a prepared video shows its first frame";
    EXPECT_DOUBLE_EQ(player->time(), 0.0);

    player->Play();
    ASSERT_TRUE(FramesUntil([&] { return Near(Centre(*tex), COLOURS[2]); }));
    EXPECT_GE(player->time(), 0.2);
    EXPECT_LT(player->time(), 0.3 + 0.05);

    player->Pause();
    const uint32_t version = tex->version;
    FramesUntil([] { return false; }, 10);
    EXPECT_EQ(tex->version, version);

    player->Play(); // past the last frame it starts again with the first
    ASSERT_TRUE(FramesUntil([&] { return player->time() > 0.45 && Near(Centre(*tex), COLOURS[0]); }));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(m_log.empty());
}

TEST_F(VideoTest, WithoutLoopingThePlayerStopsAfterTheLastFrame)
{
    auto* player = GameObject::Create("Video")->AddComponent<VideoPlayer>();
    player->SetUrl(m_video);
    player->Play();
    ASSERT_TRUE(FramesUntil([&] { return !player->isPlaying(); }));
    EXPECT_GE(player->time(), 0.3);
    EXPECT_TRUE(Near(Centre(*VideoTextures::Find(player->texture())), COLOURS.back()));
}

TEST_F(VideoTest, BrokenFilesStopThePlayerWithOneWarningAndNoPicture)
{
    std::ifstream in(m_video, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string truncated = (m_dir / "truncated.mp4").string();
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    const std::string text = (m_dir / "text.mp4").string();
    std::ofstream(text) << "APP vantrel com.example 1\n";
    const std::string wide = (m_dir / "wide.mp4").string();
    ASSERT_TRUE(videotest::WriteSolidVideo(wide, 2048, 16, {COLOURS[0]}));

    for (const std::string& path : {truncated, text, wide, (m_dir / "missing.mp4").string()}) {
        m_log.clear();
        GameObject* go = GameObject::Create("Video");
        auto* player = go->AddComponent<VideoPlayer>();
        player->SetUrl(path);
        player->Play();
        ASSERT_TRUE(FramesUntil([&] { return !player->isPlaying(); })) << path;
        EXPECT_FALSE(player->error().empty()) << path;
        EXPECT_EQ(m_log.size(), 1u) << path;
        DestroyImmediate(go);
    }
}

} // namespace
