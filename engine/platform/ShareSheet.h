#pragma once
// ShareSheet: hands a picture with a text, subject and link to the system's share sheet.
// A phone or browser build installs its own sheet in `handler`. The desktop has none:
// the picture stays where it was saved, the text and link go to the clipboard, and the
// player is told so through `notice` (a log line when nobody shows notices).
#include <functional>
#include <string>

namespace eng {

struct ShareRequest {
    std::string text;
    std::string subject;
    std::string url;
    std::string filePath;
    std::string mimeType = "image/png";
    bool chooser = true;
    std::string chooserTitle;
};

class ShareSheet {
public:
    // False (logged) when nothing could be handed over: no file, or no clipboard.
    static bool Share(const ShareRequest& request);

    // What the desktop puts on the clipboard: the text and the link, one per line.
    static std::string ClipboardText(const ShareRequest& request);

    static inline std::function<bool(const ShareRequest&)> handler;
    static inline std::function<void(const std::string&)> notice;
};

} // namespace eng
