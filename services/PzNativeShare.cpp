#include "services/PzNativeShare.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/platform/ShareSheet.h"
#include "services/PzScreenShotHelper.h"

#include <ctime>
#include <filesystem>
#include <system_error>

ENG_REGISTER_COMPONENT(Pz::PzNativeShare)

namespace Pz {
namespace fs = std::filesystem;

void PzNativeShare::Initialize()
{
    if (I)
        return;
    eng::GameObject::Create("PzNativeShare")->AddComponent<PzNativeShare>();
}

void PzNativeShare::Awake()
{
    if (I && I.Get() != this) {
        eng::Destroy(&gameObject());
        return;
    }
    I = this;
    eng::DontDestroyOnLoad(&gameObject());
}

void PzNativeShare::OnDestroy()
{
    if (I.Get() == this)
        I = nullptr;
}

int PzNativeShare::width() { return eng::Screen::width; }
int PzNativeShare::height() { return eng::Screen::height; }

std::string PzNativeShare::DatedFileName(const std::string& suffix)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d-%m-%Y_%H:%M:%S", &local);
    return stamp + suffix;
}

eng::Routine PzNativeShare::WaitAndShare(std::string path, std::string text, std::string subject, std::string url,
                                         std::string chooserTitle)
{
    std::error_code ec;
    while (!fs::exists(path, ec))
        co_await eng::WaitForSeconds(0.05f);
    eng::ShareRequest request;
    request.text = std::move(text);
    request.subject = std::move(subject);
    request.url = std::move(url);
    request.filePath = std::move(path);
    request.chooserTitle = std::move(chooserTitle);
    eng::ShareSheet::Share(request);
}

eng::Routine PzNativeShare::CaptureAndShare(std::string path, std::string text, std::string subject,
                                            std::string chooserTitle)
{
    co_await eng::WaitForEndOfFrame();
    eng::CaptureImage image;
    std::string error;
    if (!eng::ScreenCapture::ReadScreen(4, image, error) || !eng::ScreenCapture::WritePng(path, image, error)) {
        eng::Log::Error("share: screenshot \"" + path + "\" not written: " + error);
        co_return;
    }
    co_await WaitAndShare(std::move(path), std::move(text), std::move(subject), "", std::move(chooserTitle));
}

void PzNativeShare::ShareScreenshotWithText(const std::string& text, const std::string& subject,
                                            const std::string& url)
{
    const std::string path = PzScreenShotHelper::GetScreenShotPath();
    std::error_code ec;
    fs::remove(path, ec);
    eng::ScreenCapture::CaptureScreenshot(path);
    StartCoroutine(WaitAndShare(path, text, subject, url, CHOOSER_TITLE));
}

void PzNativeShare::ShareScreenshotWithText(const std::string& text, const std::string& subject,
                                            const std::string& url, eng::RectTransform* topLeft,
                                            eng::RectTransform* topRight, eng::RectTransform* bottomLeft,
                                            eng::RectTransform* bottomRight)
{
    const std::string path = PzScreenShotHelper::TakeScreenshotStatic(topLeft, topRight, bottomLeft, bottomRight);
    if (!path.empty())
        StartCoroutine(WaitAndShare(path, text, subject, url, CHOOSER_TITLE));
}

void PzNativeShare::ShareScreenshotWithText(const std::string& screenShotPath, const std::string& text,
                                            const std::string& subject, const std::string& url)
{
    StartCoroutine(WaitAndShare(screenShotPath, text, subject, url, CHOOSER_TITLE));
}

void PzNativeShare::Screenshot()
{
    const std::string path = eng::Application::persistentDataPath + "/" + DatedFileName("_screenshot.png");
    StartCoroutine(CaptureAndShare(path, "", "", CHOOSER_TITLE));
}

void PzNativeShare::ClearPngFiles()
{
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(eng::Application::persistentDataPath, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".png")
            fs::remove(entry.path(), ec);
    }
}

void PzNativeShare::ClearSavedScreenShots() { ClearPngFiles(); }

} // namespace Pz
