#include "services/PzDownloaders.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/net/Web.h"
#include "services/PzAppList.h"

#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

ENG_REGISTER_COMPONENT(Pz::PzDownloadText)
ENG_REGISTER_COMPONENT(Pz::PzDownloadVideo)
ENG_REGISTER_COMPONENT(Pz::PzDownloadImage)

namespace Pz {
namespace fs = std::filesystem;

bool PromoCache::IsSafeName(std::string_view name) { return PzAppList::IsSafeName(name); }

std::string PromoCache::Folder() { return (fs::path(eng::Application::persistentDataPath) / "promo").string(); }

std::string PromoCache::PathFor(const std::string& fileName, const std::string& extension)
{
    if (!IsSafeName(fileName)) {
        eng::Log::Error("cross promotion: refused cache file name \"" + fileName.substr(0, PzAppList::MAX_NAME) + "\"");
        return {};
    }
    return (fs::path(Folder()) / (fileName + extension)).string();
}

bool PromoCache::Write(const std::string& path, std::string_view bytes)
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(part, ec);
            eng::Log::Error("cross promotion: cannot write \"" + path + "\"");
            return false;
        }
    }
    fs::rename(part, path, ec);
    if (ec) {
        fs::remove(part, ec);
        eng::Log::Error("cross promotion: cannot write \"" + path + "\": " + ec.message());
        return false;
    }
    return true;
}

eng::Routine PzDownloader::Fetch(const std::string& url, size_t maxBytes, eng::WebResponse& out)
{
    m_result = RESULT::WAITTING;
    m_nDownloadCounter = 0;
    while (true) {
        // The answer outlives this routine if the component goes first.
        auto answer = std::make_shared<std::optional<eng::WebResponse>>();
        eng::WebRequest request;
        request.url = url;
        request.maxResponseBytes = maxBytes;
        request.timeoutSeconds = 60.0f;
        eng::WebRequests::Send(std::move(request), [answer](const eng::WebResponse& r) { *answer = r; });
        auto arrived = eng::WaitUntil([answer] { return answer->has_value(); });
        co_await arrived;
        out = std::move(**answer);
        if (out.ok())
            co_return;
        if (m_nDownloadCounter >= MAX_ATTEMPTS - 1) {
            eng::Log::Warning("cross promotion: download failed " + std::to_string(MAX_ATTEMPTS) + " times (" +
                              (out.error == eng::WebError::None ? "HTTP " + std::to_string(out.status)
                                                                : std::string(eng::WebErrorName(out.error))) +
                              ")");
            m_result = RESULT::FAILED;
            co_return;
        }
        ++m_nDownloadCounter;
    }
}

eng::Routine PzDownloadText::DownLoad(std::string url)
{
    eng::WebResponse response;
    co_await Fetch(url, MAX_BYTES, response);
    if (m_result == RESULT::FAILED)
        co_return;
    m_text = std::move(response.body);
    m_result = RESULT::SUCCESS;
}

eng::Routine PzDownloadVideo::DownLoad(std::string sURL, std::string fileName, bool /*cache*/)
{
    m_result = RESULT::WAITTING;
    m_nDownloadCounter = 0;
    eng::Log::Info(sURL);
    const std::string path = PromoCache::PathFor(fileName, ".mp4");
    if (path.empty()) {
        m_result = RESULT::FAILED;
        co_return;
    }
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        m_videoClipPath = path;
        m_result = RESULT::SUCCESS;
        co_return;
    }
    eng::WebResponse response;
    co_await Fetch(sURL, MAX_BYTES, response);
    if (m_result == RESULT::FAILED)
        co_return;
    eng::Log::Info("SAVING DOWNLOAD  " + sURL + " to " + path);
    if (!PromoCache::Write(path, response.body)) {
        m_result = RESULT::FAILED;
        co_return;
    }
    eng::Log::Info("SAVING DONE  " + sURL + " to " + path);
    m_videoClipPath = path;
    m_result = RESULT::SUCCESS;
}

bool PzDownloadImage::Decode(std::string_view bytes, Picture& out, std::string& error)
{
    int w = 0, h = 0, n = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    if (bytes.size() > MAX_BYTES || !stbi_info_from_memory(data, len, &w, &h, &n)) {
        error = "not a picture";
        return false;
    }
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) {
        error = "picture size " + std::to_string(w) + "x" + std::to_string(h) + " outside 1.." +
                std::to_string(MAX_SIDE);
        return false;
    }
    stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &n, 4);
    if (!px) {
        error = std::string("damaged picture: ") + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

eng::Routine PzDownloadImage::DownLoad(std::string sURL, std::string fileName, bool /*cache*/)
{
    m_result = RESULT::WAITTING;
    m_nDownloadCounter = 0;
    eng::Log::Info(sURL);
    m_texture = Picture{};
    const std::string path = PromoCache::PathFor(fileName, ".png");
    if (path.empty()) {
        m_result = RESULT::FAILED;
        co_return;
    }
    std::string error;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        eng::Log::Info("TRYING FROM CACHE " + sURL + "  file file://" + path);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (Decode(bytes, m_texture, error)) {
            m_result = RESULT::SUCCESS;
            co_return;
        }
        eng::Log::Warning("cross promotion: cached picture \"" + path + "\" unusable (" + error + "); downloading");
    }
    eng::WebResponse response;
    co_await Fetch(sURL, MAX_BYTES, response);
    if (m_result == RESULT::FAILED)
        co_return;
    if (!Decode(response.body, m_texture, error)) {
        eng::Log::Warning("cross promotion: downloaded picture unusable (" + error + ")");
        m_result = RESULT::FAILED;
        co_return;
    }
    eng::Log::Info("SAVING DOWNLOAD  " + sURL + " to " + path);
    if (PromoCache::Write(path, response.body))
        eng::Log::Info("SAVING DONE  " + sURL + " to " + path);
    m_result = RESULT::SUCCESS;
}

} // namespace Pz
