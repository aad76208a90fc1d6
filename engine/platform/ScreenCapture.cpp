/*
 * Reads the GL frame back, turns it into a picture with the top row first and saves it as PNG.
 * CaptureScreenshot only queues a path; WritePending later takes the whole queue, reads the screen
 * once and writes that picture to each path through WritePng, which encodes with EncodePng. The
 * queue and the counter are shared by all callers without a lock, and reading needs the GL context
 * current on the calling thread.
 */
#include "engine/platform/ScreenCapture.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/gl/GLDevice.h"
#include "engine/render/gl/GLHeaders.h"

// The one copy of the PNG writer in the program, with internal linkage so that it can
// never clash with another library carrying the same implementation.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace eng {
namespace {
// A function-local static is built on first use, so a request made during static initialisation
// elsewhere still finds a valid queue.
std::vector<std::string>& Pending()
{
    static std::vector<std::string> pending;
    return pending;
}
// Only ever rises: ClearPending leaves it alone, so a caller can compare the values before and
// after its request.
long long g_written = 0;

// Receives the encoder's output; context is the vector that EncodePng passes in.
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

bool ScreenCapture::ReadPixels(const glm::ivec4& rect, int channels, CaptureImage& out, std::string& error)
{
    // Cleared first and filled only after a successful read, so on failure the caller holds an
    // empty picture, which EncodePng turns into no bytes.
    out = CaptureImage();
    if (channels != 3 && channels != 4) {
        error = "channels must be 3 or 4, not " + std::to_string(channels);
        return false;
    }
    // Must precede the GL calls below, which need a context.
    if (GLDevice::generation() == 0) {
        error = "no rendering context (headless)";
        return false;
    }
    // Both edges are clipped separately, so the rectangle shrinks instead of moving: x = -10 with
    // width 50 becomes 0 to 40. A zero or negative size ends in the error below.
    const int x0 = std::clamp(rect.x, 0, Screen::width);
    const int y0 = std::clamp(rect.y, 0, Screen::height);
    const int x1 = std::clamp(rect.x + rect.z, 0, Screen::width);
    const int y1 = std::clamp(rect.y + rect.w, 0, Screen::height);
    if (x1 <= x0 || y1 <= y0) {
        error = "the rectangle lies outside the screen";
        return false;
    }
    const int w = x1 - x0;
    const int h = y1 - y0;
    // RGBA is the one read format every GL and GLES implementation must support.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Rows must be packed tightly to fit the buffer. With an alignment of 8 left by other code, a
    // row of 3 pixels would take 16 bytes instead of 12 and several rows would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "reading the frame failed (OpenGL error " + std::to_string(e) + ")";
        return false;
    }
    out.width = w;
    out.height = h;
    out.channels = channels;
    out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels));
    // GL rows run bottom up; pictures run top down.
    for (int row = 0; row < h; ++row) {
        // With h = 3, picture row 0 comes from GL row 2 and picture row 2 from GL row 0.
        const uint8_t* src = rgba.data() + static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w) * 4;
        uint8_t* dst = out.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(w) * static_cast<size_t>(channels);
        if (channels == 4) {
            std::memcpy(dst, src, static_cast<size_t>(w) * 4);
            for (int x = 0; x < w; ++x)
                dst[x * 4 + 3] = 255; // the frame is opaque whatever blending left in alpha
        } else {
            for (int x = 0; x < w; ++x) {
                dst[x * 3 + 0] = src[x * 4 + 0];
                dst[x * 3 + 1] = src[x * 4 + 1];
                dst[x * 3 + 2] = src[x * 4 + 2];
            }
        }
    }
    return true;
}

bool ScreenCapture::ReadScreen(int channels, CaptureImage& out, std::string& error)
{
    return ReadPixels({0, 0, Screen::width, Screen::height}, channels, out, error);
}

std::vector<uint8_t> ScreenCapture::EncodePng(const CaptureImage& image)
{
    std::vector<uint8_t> bytes;
    // The pixel count must match exactly, because the encoder trusts the dimensions and would read
    // past a shorter buffer. An empty result is how callers learn of a refusal.
    if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) *
                                    static_cast<size_t>(image.channels))
        return bytes;
    // The last argument is the bytes from one row to the next; rows have no padding.
    stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, image.channels, image.pixels.data(),
                           image.width * image.channels);
    return bytes;
}

bool ScreenCapture::WritePng(const std::string& path, const CaptureImage& image, std::string& error)
{
    // Encoding comes before any disk access, so a malformed picture creates neither folder nor
    // file.
    const std::vector<uint8_t> bytes = EncodePng(image);
    if (bytes.empty()) {
        error = "empty or malformed picture";
        return false;
    }
    const std::filesystem::path target(path);
    std::error_code ec;
    // An error here is not checked, because opening the file in a missing folder fails below and
    // is reported there.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    // The temporary file sits beside its target, "shots/a.png.part" for "shots/a.png", so the
    // rename stays within one folder.
    const std::filesystem::path temp = target.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so the test after it also catches a late failure
        // such as a full disk. The file is closed by the time it is removed or renamed.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            error = "cannot write the file";
            return false;
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = "cannot replace the file: " + ec.message();
        return false;
    }
    return true;
}

void ScreenCapture::CaptureScreenshot(const std::string& path)
{
    if (path.empty()) {
        Log::Error("screenshot: no file name given");
        return;
    }
    Pending().push_back(path);
}

bool ScreenCapture::HasPending() { return !Pending().empty(); }
long long ScreenCapture::writtenCount() { return g_written; }
void ScreenCapture::ClearPending() { Pending().clear(); }

int ScreenCapture::WritePending()
{
    if (Pending().empty())
        return 0;
    std::vector<std::string> paths;
    // The queue is emptied before anything can fail, so a request is tried once and a failing one
    // is not repeated and logged every frame.
    paths.swap(Pending());
    CaptureImage image;
    std::string error;
    // One read serves every path; if it fails, each waiting path gets its own log line.
    if (!ReadScreen(3, image, error)) {
        for (const std::string& p : paths)
            Log::Error("screenshot \"" + p + "\" not written: " + error);
        return 0;
    }
    int written = 0;
    // A path that fails does not stop the others: with two requests and one bad path the result is
    // 1.
    for (const std::string& p : paths) {
        if (WritePng(p, image, error)) {
            ++written;
            ++g_written;
        }
        else
            Log::Error("screenshot \"" + p + "\" not written: " + error);
    }
    return written;
}

} // namespace eng
