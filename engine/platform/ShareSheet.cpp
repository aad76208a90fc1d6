#include "engine/platform/ShareSheet.h"

#include "engine/core/Log.h"

#include "engine/platform/Sdl.h"

#include <filesystem>
#include <system_error>

namespace eng {

std::string ShareSheet::ClipboardText(const ShareRequest& request)
{
    std::string out = request.text;
    if (!request.url.empty())
        out += (out.empty() ? "" : "\n") + request.url;
    return out;
}

bool ShareSheet::Share(const ShareRequest& request)
{
    if (handler)
        return handler(request);

    std::error_code ec;
    if (request.filePath.empty() || !std::filesystem::is_regular_file(request.filePath, ec)) {
        Log::Warning("share: no picture at \"" + request.filePath + "\"; nothing shared");
        return false;
    }
    const std::string clip = ClipboardText(request);
    if (!clip.empty()) {
        // SDL keeps its own clipboard when the video driver has none (offscreen), but
        // needs the video subsystem either way.
        const SdlApi* sdl = TrySdl();
        if (!sdl || sdl->SDL_WasInit(SDL_INIT_VIDEO) == 0 || sdl->SDL_SetClipboardText(clip.c_str()) != 0) {
            Log::Warning("share: no clipboard; the picture is saved at \"" + request.filePath + "\"");
            return false;
        }
    }
    const std::string message =
        clip.empty() ? "Picture saved: " + request.filePath
                     : "Picture saved: " + request.filePath + "\nText and link copied to the clipboard";
    if (notice)
        notice(message);
    else
        Log::Info("share: " + message);
    return true;
}

} // namespace eng
