/*
 * Checks the way from a rendered frame to a PNG on disk. CaptureScreenshot only queues a path; the
 * file is written when Frame presents, which is why the fixture registers the platform as an
 * engine system. Results are decoded again with stb_image, a reader independent of the code under
 * test. The last two tests use no fixture, as they cover the case without a context and the
 * encoder alone.
 */
#include "GLTestSupport.h"

#include "engine/platform/ScreenCapture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>

using namespace eng;
using namespace gltest;

namespace {

// The folder is emptied on every call, so a second call in the same test would delete the first
// one's files. Keep the returned path instead of calling again.
std::filesystem::path TempDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::temp_directory_path() / (std::string("vantrel-capture-") + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class CaptureTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A skip in the base SetUp does not leave this function, so it has to be checked here.
        // m_dir then stays empty, and TearDown relies on that.
        if (IsSkipped())
            return;
        m_dir = TempDir();
        Engine::AddSystem(m_platform.get()); // screenshots are written as the frame is shown
    }
    void TearDown() override
    {
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
        GLTest::TearDown();
    }
    std::filesystem::path m_dir;
};

TEST_F(CaptureTest, AScreenshotIsTheFrameAsAnUprightPng)
{
    PlainSky();
    Camera* cam = MakeCamera();
    MakeObject("Top", BuildBox({1, 1, 1}), {0, 2.2f, 0}, {MakeMaterial("red", {1, 0, 0, 1})});
    MakeObject("Bottom", BuildBox({1, 1, 1}), {0, -2.2f, 0}, {MakeMaterial("green", {0, 1, 0, 1})});
    // The shots folder does not exist yet, so the capture has to create it.
    const std::string path = (m_dir / "shots" / "frame.png").string();
    ScreenCapture::CaptureScreenshot(path);
    Frame();
    EXPECT_EQ(m_platform->framesPresented(), 1);
    EXPECT_FALSE(ScreenCapture::HasPending());
    EXPECT_EQ(ScreenCapture::writtenCount(), 1);

    int w = 0, h = 0, n = 0;
    // The final 0 keeps the file's own channel count, so n == 3 below proves that no alpha was
    // stored.
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 0);
    ASSERT_NE(px, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, WIDTH);
    EXPECT_EQ(h, HEIGHT);
    EXPECT_EQ(n, 3);
    // PNG rows run top down: the box above the centre is in the upper rows.
    const glm::vec3 top = cam->WorldToScreenPoint({0, 2.2f, 0});
    const glm::vec3 bottom = cam->WorldToScreenPoint({0, -2.2f, 0});
    // Screen y counts up from the bottom and rows count down from the top: y = HEIGHT - 1 is row 0
    // and y = 0 is the last row. The 3 is the bytes per pixel.
    const auto at = [&](const glm::vec3& s) {
        const int row = HEIGHT - 1 - static_cast<int>(s.y);
        const unsigned char* p = px + (static_cast<size_t>(row) * w + static_cast<size_t>(s.x)) * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_GT(at(top).r, 240) << at(top);
    EXPECT_GT(at(bottom).g, 240) << at(bottom);
    // The lambda above reads through px, so it must not be called after this.
    stbi_image_free(px);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(CaptureTest, AFailedWriteNamesThePathAndLeavesNothingBehind)
{
    MakeCamera();
    const std::filesystem::path blocked = m_dir / "taken";
    // The child folder matters: a directory that is not empty cannot be replaced by renaming a
    // file onto it.
    std::filesystem::create_directories(blocked / "inside"); // a folder where the file should go
    ScreenCapture::CaptureScreenshot(blocked.string());
    Frame();
    EXPECT_EQ(ScreenCapture::writtenCount(), 0);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find(blocked.string()), std::string::npos) << m_errors[0];
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside")) << "the folder is left alone";
    EXPECT_FALSE(std::filesystem::exists(blocked.string() + ".part"));
}

TEST_F(CaptureTest, ReadingARectangleClipsItToTheScreen)
{
    PlainSky();
    MakeCamera();
    Frame();
    CaptureImage image;
    std::string error;
    // Ten columns remain from WIDTH - 10 to the right edge, and 15 of the 20 rows lie at or above
    // y = 0.
    ASSERT_TRUE(ScreenCapture::ReadPixels({WIDTH - 10, -5, 40, 20}, 4, image, error)) << error;
    EXPECT_EQ(image.width, 10);
    EXPECT_EQ(image.height, 15);
    // With four channels, byte 3 is the first pixel's alpha and byte 2 its blue.
    EXPECT_EQ(image.pixels[3], 255);
    EXPECT_NEAR(image.pixels[2], 128, 2);
    // A rectangle wholly off the screen is a failure, not an empty picture. So is a count of two
    // channels, even where the rectangle fits.
    EXPECT_FALSE(ScreenCapture::ReadPixels({WIDTH + 5, 0, 10, 10}, 3, image, error));
    EXPECT_FALSE(ScreenCapture::ReadPixels({0, 0, 10, 10}, 2, image, error));
}

TEST(CaptureHeadless, WithoutAContextNothingIsReadOrWrittenAndTheReasonIsLogged)
{
    std::vector<std::string> errors;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    CaptureImage image;
    std::string error;
    EXPECT_FALSE(ScreenCapture::ReadScreen(3, image, error));
    EXPECT_NE(error.find("no rendering context"), std::string::npos) << error;

    const std::filesystem::path path = TempDir() / "headless.png";
    ScreenCapture::CaptureScreenshot(path.string());
    // No frame is shown here, so the queue is run by hand. The request was accepted without a
    // context and fails only now.
    EXPECT_EQ(ScreenCapture::WritePending(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path.string()), std::string::npos);
    Log::SetSink(nullptr);
}

TEST(CaptureEncoding, PicturesRoundTripAndMalformedOnesAreRefused)
{
    CaptureImage image;
    image.width = 3;
    image.height = 2;
    image.channels = 3;
    image.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    const std::vector<uint8_t> png = ScreenCapture::EncodePng(image);
    ASSERT_FALSE(png.empty());
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 0);
    ASSERT_NE(px, nullptr);
    // 3 x 2 pixels of 3 channels make 18 bytes. PNG is lossless, so they must match exactly.
    EXPECT_EQ(std::vector<uint8_t>(px, px + 18), image.pixels);
    stbi_image_free(px);

    // 17 bytes no longer match the stated size, so both the encoder and the file writer must
    // refuse.
    image.pixels.pop_back();
    EXPECT_TRUE(ScreenCapture::EncodePng(image).empty());
    std::string error;
    EXPECT_FALSE(ScreenCapture::WritePng((TempDir() / "bad.png").string(), image, error));
}

} // namespace
