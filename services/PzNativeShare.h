#pragma once
// PzNativeShare: the run's entry point for sharing: captures the screen (or a marked
// rectangle), saves it as PNG in the data folder and hands it to the platform's share
// sheet with a text, subject and link. Nothing in the game starts a share by itself;
// the operations without arguments can be bound to buttons.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>

namespace eng {
class RectTransform;
}

namespace Pz {

class PzNativeShare : public eng::Behaviour {
public:
    static constexpr const char* ScreenshotName = "screenshot.png";
    static constexpr const char* CHOOSER_TITLE = "Select sharing app";

    static inline eng::Ref<PzNativeShare> I;

    // Creates "PzNativeShare" unless an instance exists.
    static void Initialize();

    // The whole screen, captured at the end of this frame into "screenshot.png".
    void ShareScreenshotWithText(const std::string& text, const std::string& subject, const std::string& url);
    // The rectangle marked by four anchors, captured at once.
    void ShareScreenshotWithText(const std::string& text, const std::string& subject, const std::string& url,
                                 eng::RectTransform* topLeft, eng::RectTransform* topRight,
                                 eng::RectTransform* bottomLeft, eng::RectTransform* bottomRight);
    // A picture the caller provides.
    void ShareScreenshotWithText(const std::string& screenShotPath, const std::string& text,
                                 const std::string& subject, const std::string& url);
    // The whole screen into a dated file, shared without texts.
    void Screenshot();
    // Deletes every PNG directly in the data folder.
    void ClearSavedScreenShots();

    static int width();
    static int height();

    // Shared with TestShare: "dd-MM-yyyy_HH:mm:ss" of the local time, then suffix.
    static std::string DatedFileName(const std::string& suffix);
    // Every 0.05 s: once the file exists, shares it and ends. No time limit.
    static eng::Routine WaitAndShare(std::string path, std::string text, std::string subject, std::string url,
                                     std::string chooserTitle);
    // After the frame is drawn: the screen into path (RGBA PNG), then WaitAndShare.
    static eng::Routine CaptureAndShare(std::string path, std::string text, std::string subject,
                                        std::string chooserTitle);
    static void ClearPngFiles();

    void Awake() override;
    void OnDestroy() override;
};

} // namespace Pz
