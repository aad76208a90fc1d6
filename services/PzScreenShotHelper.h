#pragma once
// PzScreenShotHelper: pictures of the rectangle that four interface anchors mark (the
// whole screen without them), as PNG bytes or as "screenshot.png" in the data folder.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class RectTransform;
}

namespace Pz {

class PzScreenShotHelper : public eng::Behaviour {
public:
    static constexpr const char* RESUMABLE_NAME = "sceenshot.png"; // the file name as shipped

    eng::Ref<eng::RectTransform> m_topLeft;
    eng::Ref<eng::RectTransform> m_topRight;
    eng::Ref<eng::RectTransform> m_bottomRight;
    eng::Ref<eng::RectTransform> m_bottomLeft;
    bool m_isProcessing = false;
    std::string m_screenShotPath; // the last file TakeScreenshot2 wrote

    // The data folder + "/screenshot.png".
    static std::string GetScreenShotPath();
    // The pixel rectangle (x, y, width, height from the bottom left) the anchors mark:
    // x from the top left, y from the bottom left, sizes rounded down. The bottom-right
    // anchor takes no part. The whole screen unless all four are given.
    static glm::ivec4 CaptureArea(const eng::RectTransform* topLeft, const eng::RectTransform* topRight,
                                  const eng::RectTransform* bottomLeft, const eng::RectTransform* bottomRight);
    // The area read now as RGB into GetScreenShotPath(); the path, or "" (logged) when
    // nothing could be read or written.
    static std::string TakeScreenshotStatic(const eng::RectTransform* topLeft, const eng::RectTransform* topRight,
                                            const eng::RectTransform* bottomLeft,
                                            const eng::RectTransform* bottomRight);

    // This component's anchors: PNG bytes (empty when nothing could be read).
    std::vector<uint8_t> TakeScreenshot();
    std::string TakeScreenshotAndSave();
    // After the frame is drawn: the area into the data folder's RESUMABLE_NAME, with a
    // white flash on the fade overlay.
    eng::Routine TakeScreenshot2();

    void Reflect(eng::Fields& f) override;

private:
    glm::ivec4 Area() const;
};

} // namespace Pz
