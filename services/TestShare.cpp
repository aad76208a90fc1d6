#include "services/TestShare.h"

#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "services/PzNativeShare.h"

ENG_REGISTER_COMPONENT(Pz::TestShare)

namespace Pz {

void TestShare::Screenshot()
{
    const std::string path = eng::Application::persistentDataPath + "/" + PzNativeShare::DatedFileName("_" + ScreenshotName);
    StartCoroutine(PzNativeShare::CaptureAndShare(path, BODY, SUBJECT, PzNativeShare::CHOOSER_TITLE));
}

void TestShare::ShareScreenshotWithText(const std::string& text, const std::string& subject, const std::string& url)
{
    StartCoroutine(PzNativeShare::WaitAndShare(eng::Application::persistentDataPath + "/" + ScreenshotName, text,
                                               subject, url, ""));
}

void TestShare::Clear_SavedScreenShots() { PzNativeShare::ClearPngFiles(); }
int TestShare::width() { return PzNativeShare::width(); }
int TestShare::height() { return PzNativeShare::height(); }

void TestShare::Reflect(eng::Fields& f) { f.Field("ScreenshotName", ScreenshotName); }

} // namespace Pz
