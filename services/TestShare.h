#pragma once
// TestShare: a button-bound check of the share path with fixed texts.
#include "engine/core/Component.h"

#include <string>

namespace Pz {

class TestShare : public eng::Behaviour {
public:
    static constexpr const char* BODY = "Test text";
    static constexpr const char* SUBJECT = "Test subject.";

    std::string ScreenshotName = "test.png";

    // The screen into "<date>_<ScreenshotName>", shared with the fixed texts.
    void Screenshot();
    // Shares the data folder's ScreenshotName once it exists.
    void ShareScreenshotWithText(const std::string& text, const std::string& subject, const std::string& url);
    void Clear_SavedScreenShots();
    static int width();
    static int height();

    void Reflect(eng::Fields& f) override;
};

} // namespace Pz
