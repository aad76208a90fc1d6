#pragma once
// ScreenCapture: pictures of the rendered frame as PNG files. Reads the back buffer, so
// the frame is complete after the overlay pass: from routines waiting for the end of
// the frame, or through CaptureScreenshot, which the platform writes just before the
// frame is shown. Rows are stored top first, as PNG wants them. Files are written next
// to their target and renamed over it, so a failed write never leaves half a picture.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct CaptureImage {
    int width = 0;
    int height = 0;
    int channels = 0;            // 3 (RGB) or 4 (RGBA)
    std::vector<uint8_t> pixels; // rows top first, width * channels bytes each
};

class ScreenCapture {
public:
    // The pixels of rect (x, y, width, height in pixels from the bottom left, clipped to
    // the screen) with 3 or 4 channels. False with the reason when nothing can be read
    // (no rendering context, an empty rectangle).
    static bool ReadPixels(const glm::ivec4& rect, int channels, CaptureImage& out, std::string& error);
    static bool ReadScreen(int channels, CaptureImage& out, std::string& error);

    // PNG bytes of the picture (empty for an empty picture).
    static std::vector<uint8_t> EncodePng(const CaptureImage& image);
    static bool WritePng(const std::string& path, const CaptureImage& image, std::string& error);

    // The whole frame to path (RGB), once the current frame is complete. Requests made
    // during a frame are written by the platform before that frame is shown.
    static void CaptureScreenshot(const std::string& path);
    static bool HasPending();
    // Writes the pending requests now; returns how many succeeded. Failures are logged
    // with the path and the reason.
    static int WritePending();
    static void ClearPending();
    // Screenshots of CaptureScreenshot written since the start (a caller can tell
    // whether its request succeeded without trusting an old file).
    static long long writtenCount();
};

} // namespace eng
