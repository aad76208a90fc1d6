#pragma once
// The cross promotion's downloaders: the app list as text, and videos and pictures into
// the file cache. Each is a component whose DownLoad routine resets its result, then
// requests the address up to five times in a row before it gives up. Files enter the
// cache only under names made by PromoCache, and only once complete.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
struct WebResponse;
}

namespace Pz {

// The cache folder of downloaded promotion files, in the data folder.
class PromoCache {
public:
    // A plain name (see PzAppList::IsSafeName) cannot leave the cache folder nor change
    // an address it is put into.
    static bool IsSafeName(std::string_view name);
    static std::string Folder();
    // Folder/fileName + extension; "" (logged) when fileName is not safe.
    static std::string PathFor(const std::string& fileName, const std::string& extension);
    // Writes through a temporary file renamed over the target: a failed or partial
    // download never replaces a good file. False (logged) when it fails.
    static bool Write(const std::string& path, std::string_view bytes);
};

enum class RESULT : int32_t { WAITTING = 0, SUCCESS = 1, FAILED = 2 };

class PzDownloader : public eng::Behaviour {
public:
    static constexpr int MAX_ATTEMPTS = 5;

    RESULT m_result = RESULT::WAITTING;
    int m_nDownloadCounter = 0; // retries so far

    bool IsWaiting() const { return m_result == RESULT::WAITTING; }
    bool IsSuccess() const { return m_result == RESULT::SUCCESS; }
    bool IsFailed() const { return m_result == RESULT::FAILED; }

protected:
    // Requests url until it succeeds or MAX_ATTEMPTS requests failed; the answer of the
    // last one in out. At most maxBytes of body are accepted. url and out belong to the
    // caller's routine, which outlives this one.
    eng::Routine Fetch(const std::string& url, size_t maxBytes, eng::WebResponse& out);
};

class PzDownloadText : public PzDownloader {
public:
    static constexpr size_t MAX_BYTES = 64 * 1024;
    std::string m_text;

    eng::Routine DownLoad(std::string url);
};

class PzDownloadVideo : public PzDownloader {
public:
    static constexpr size_t MAX_BYTES = 16u << 20;
    std::string m_videoClipPath;

    // cache is not used: the cache is always looked at first.
    eng::Routine DownLoad(std::string sURL, std::string fileName, bool cache);
};

class PzDownloadImage : public PzDownloader {
public:
    static constexpr size_t MAX_BYTES = 4u << 20;
    static constexpr int MAX_SIDE = 2048;

    struct Picture {
        int width = 1;
        int height = 1;
        std::vector<uint8_t> rgba = std::vector<uint8_t>(4, 255); // rows top first
    };
    Picture m_texture;

    eng::Routine DownLoad(std::string sURL, std::string fileName, bool cache);

    // Decodes a picture (PNG, JPEG) no larger than MAX_SIDE a side; false (error says why) for
    // anything else.
    static bool Decode(std::string_view bytes, Picture& out, std::string& error);
};

} // namespace Pz
