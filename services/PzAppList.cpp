#include "services/PzAppList.h"

#include "text/TagFile.h"
#include "text/TagLine.h"

namespace Pz {

bool PzAppList::IsSafeName(std::string_view name)
{
    if (name.empty() || name.size() > MAX_NAME)
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool PzAppList::Read(std::string_view text, size_t maxApps)
{
    TagFile file;
    if (file.LoadFromData(text)) {
        error = file.LastError();
        return false;
    }
    for (const auto& line : file.m_root.m_lines) {
        if (line->m_name != "APP" || line->ArgCount() < 3)
            continue;
        AppURLInfo info;
        if (!line->GetArgString(0, info.appName) || !line->GetArgString(1, info.bundleID) ||
            !line->GetArgInt(2, info.version))
            continue;
        if (!IsSafeName(info.appName)) {
            ++refused;
            continue;
        }
        if (apps.size() == maxApps) {
            truncated = true;
            break;
        }
        apps.push_back(std::move(info));
    }
    return true;
}

} // namespace Pz
