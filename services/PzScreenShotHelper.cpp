#include "services/PzScreenShotHelper.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "ui/FadeOutScreen.h"

#include <cmath>
#include <filesystem>
#include <system_error>

ENG_REGISTER_COMPONENT(Pz::PzScreenShotHelper)

namespace Pz {
namespace {
glm::vec2 ScreenPoint(const eng::RectTransform& anchor)
{
    return eng::RectTransformUtility::WorldToScreenPoint(nullptr, anchor.position());
}

bool Read(const glm::ivec4& area, eng::CaptureImage& image)
{
    std::string error;
    if (eng::ScreenCapture::ReadPixels(area, 3, image, error))
        return true;
    eng::Log::Error("screenshot: nothing read: " + error);
    return false;
}

bool Write(const std::string& path, const eng::CaptureImage& image)
{
    std::string error;
    if (eng::ScreenCapture::WritePng(path, image, error))
        return true;
    eng::Log::Error("screenshot: \"" + path + "\" not written: " + error);
    return false;
}
} // namespace

std::string PzScreenShotHelper::GetScreenShotPath() { return eng::Application::persistentDataPath + "/screenshot.png"; }

glm::ivec4 PzScreenShotHelper::CaptureArea(const eng::RectTransform* topLeft, const eng::RectTransform* topRight,
                                           const eng::RectTransform* bottomLeft,
                                           const eng::RectTransform* bottomRight)
{
    if (!topLeft || !topRight || !bottomLeft || !bottomRight)
        return {0, 0, eng::Screen::width, eng::Screen::height};
    const glm::vec2 tl = ScreenPoint(*topLeft);
    const glm::vec2 tr = ScreenPoint(*topRight);
    const glm::vec2 bl = ScreenPoint(*bottomLeft);
    return {static_cast<int>(std::floor(tl.x)), static_cast<int>(std::floor(bl.y)),
            static_cast<int>(std::floor(std::abs(tl.x - tr.x))), static_cast<int>(std::floor(std::abs(tl.y - bl.y)))};
}

std::string PzScreenShotHelper::TakeScreenshotStatic(const eng::RectTransform* topLeft,
                                                     const eng::RectTransform* topRight,
                                                     const eng::RectTransform* bottomLeft,
                                                     const eng::RectTransform* bottomRight)
{
    const std::string path = GetScreenShotPath();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    eng::CaptureImage image;
    if (!Read(CaptureArea(topLeft, topRight, bottomLeft, bottomRight), image) || !Write(path, image))
        return {};
    return path;
}

glm::ivec4 PzScreenShotHelper::Area() const
{
    return CaptureArea(m_topLeft.Get(), m_topRight.Get(), m_bottomLeft.Get(), m_bottomRight.Get());
}

std::vector<uint8_t> PzScreenShotHelper::TakeScreenshot()
{
    m_isProcessing = true;
    eng::CaptureImage image;
    std::vector<uint8_t> png;
    if (Read(Area(), image))
        png = eng::ScreenCapture::EncodePng(image);
    m_isProcessing = false;
    return png;
}

std::string PzScreenShotHelper::TakeScreenshotAndSave()
{
    eng::CaptureImage image;
    const std::string path = GetScreenShotPath();
    if (!Read(Area(), image) || !Write(path, image))
        return {};
    return path;
}

eng::Routine PzScreenShotHelper::TakeScreenshot2()
{
    m_isProcessing = true;
    const glm::ivec4 area = Area();
    co_await eng::WaitForEndOfFrame();
    eng::CaptureImage image;
    const bool read = Read(area, image);
    if (FadeOutScreen* fade = FadeOutScreen::Instance()) {
        fade->Reset(1.0f);
        fade->BeginFade(-1, 0.15f);
    }
    const std::string path = (std::filesystem::path(eng::Application::persistentDataPath) / RESUMABLE_NAME).string();
    if (read && Write(path, image)) {
        m_screenShotPath = path;
        eng::Log::Info("screenshot: " + path);
    }
    m_isProcessing = false;
}

void PzScreenShotHelper::Reflect(eng::Fields& f)
{
    f.Field("m_topLeft", m_topLeft);
    f.Field("m_topRight", m_topRight);
    f.Field("m_bottomRight", m_bottomRight);
    f.Field("m_bottomLeft", m_bottomLeft);
}

} // namespace Pz
