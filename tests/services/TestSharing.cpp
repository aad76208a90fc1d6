#include "tests/engine/platform/GLTestSupport.h"

#include "engine/core/Application.h"
#include "engine/platform/ShareSheet.h"
#include "engine/ui/RectTransform.h"
#include "services/PzNativeShare.h"
#include "services/PzScreenShotHelper.h"
#include "services/TestShare.h"

#include <SDL.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>

using namespace eng;
using namespace gltest;

namespace {

class SharingTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() / (std::string("vantrel-share-") + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        Application::persistentDataPath = m_dir.string();
        ShareSheet::handler = [this](const ShareRequest& r) {
            m_shared.push_back(r);
            return true;
        };
        PlainSky();
        MakeCamera();
    }
    void TearDown() override
    {
        ShareSheet::handler = nullptr;
        ShareSheet::notice = nullptr;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
        GLTest::TearDown();
    }
    static RectTransform* Anchor(const char* name, glm::vec2 screen)
    {
        RectTransform* rt = RectTransform::Create(name);
        rt->SetPosition({screen, 0.0f});
        return rt;
    }

    std::filesystem::path m_dir;
    std::vector<ShareRequest> m_shared;
};

TEST_F(SharingTest, FourAnchorsMarkTheRectangleRoundedDownToWholePixels)
{
    RectTransform* tl = Anchor("TL", {100, 600.7f});
    RectTransform* tr = Anchor("TR", {400, 600.7f});
    RectTransform* bl = Anchor("BL", {100, 400});
    RectTransform* br = Anchor("BR", {999, -50}); // takes no part
    EXPECT_EQ(Pz::PzScreenShotHelper::CaptureArea(tl, tr, bl, br), glm::ivec4(100, 400, 300, 200));
    EXPECT_EQ(Pz::PzScreenShotHelper::CaptureArea(tl, tr, bl, nullptr), glm::ivec4(0, 0, WIDTH, HEIGHT));

    Frame();
    const std::string path = Pz::PzScreenShotHelper::TakeScreenshotStatic(tl, tr, bl, br);
    ASSERT_EQ(path, (m_dir / "screenshot.png").string());
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 0);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(n, 3);
    const int centre = (h / 2 * w + w / 2) * 3; // the plain sky
    EXPECT_NEAR(px[centre + 0], 51, 2);
    EXPECT_NEAR(px[centre + 1], 77, 2);
    EXPECT_NEAR(px[centre + 2], 128, 2);
    stbi_image_free(px);
}

TEST_F(SharingTest, TwoFullScreenSharesInOneFrameBothShareTheOneFile)
{
    Engine::AddSystem(m_platform.get()); // the screenshot is written as the frame is shown
    Pz::PzNativeShare::Initialize();
    Frame();
    ASSERT_TRUE(Pz::PzNativeShare::I);
    Pz::PzNativeShare::I->ShareScreenshotWithText("Beat me", "Vantrel", "https://example.org/app");
    Pz::PzNativeShare::I->ShareScreenshotWithText("Beat me", "Vantrel", "https://example.org/app");
    Frame(6);
    ASSERT_EQ(m_shared.size(), 2u);
    for (const ShareRequest& r : m_shared) {
        EXPECT_EQ(r.filePath, Pz::PzScreenShotHelper::GetScreenShotPath());
        EXPECT_EQ(r.text, "Beat me");
        EXPECT_EQ(r.url, "https://example.org/app");
        EXPECT_EQ(r.mimeType, "image/png");
        EXPECT_EQ(r.chooserTitle, "Select sharing app");
    }
    EXPECT_TRUE(std::filesystem::exists(Pz::PzScreenShotHelper::GetScreenShotPath()));
}

TEST_F(SharingTest, TheDesktopSheetCopiesTextAndLinkAndKeepsThePicture)
{
    ShareSheet::handler = nullptr;
    std::vector<std::string> notices;
    ShareSheet::notice = [&](const std::string& s) { notices.push_back(s); };
    const std::string picture = (m_dir / "shot.png").string();
    std::ofstream(picture) << "png";

    ShareRequest request;
    request.text = "I cleared level 12!";
    request.url = "https://example.org/app";
    request.filePath = picture;
    EXPECT_TRUE(ShareSheet::Share(request));
    char* clip = SDL_GetClipboardText();
    EXPECT_STREQ(clip, "I cleared level 12!\nhttps://example.org/app");
    SDL_free(clip);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(picture), std::string::npos);

    request.filePath = (m_dir / "missing.png").string();
    EXPECT_FALSE(ShareSheet::Share(request));
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(SharingTest, TheDatedScreenshotIsSharedWithTheTestTextsAndClearRemovesPngsOnly)
{
    auto* test = GameObject::Create("TestShare")->AddComponent<Pz::TestShare>();
    test->ScreenshotName = "check.png";
    test->Screenshot();
    Frame(4);
    ASSERT_EQ(m_shared.size(), 1u);
    EXPECT_EQ(m_shared[0].text, "Test text");
    EXPECT_EQ(m_shared[0].subject, "Test subject.");
    EXPECT_EQ(m_shared[0].url, "");
    const std::string name = std::filesystem::path(m_shared[0].filePath).filename().string();
    // dd-MM-yyyy_HH:mm:ss_check.png
    ASSERT_EQ(name.size(), 19u + 10u);
    EXPECT_EQ(name.substr(2, 1) + name.substr(5, 1) + name.substr(10, 1), "--_");
    EXPECT_EQ(name.substr(19), "_check.png");

    std::ofstream(m_dir / "prefs.sqlite3") << "keep";
    test->Clear_SavedScreenShots();
    EXPECT_FALSE(std::filesystem::exists(m_shared[0].filePath));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "prefs.sqlite3"));
}

} // namespace
