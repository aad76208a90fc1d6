/*
 * Loads tag text from a file, a resource or a string into one tree under m_root, then answers path
 * lookups on it. Each load empties the root first, so nothing of the previous tree survives even
 * when the new text is missing. The text then goes through Parse, which runs the directory parser
 * and turns a failure into a line number and a reason in m_lastError. Lookups start at the root,
 * while the "next" searches go on in the parent of the node passed in.
 */
#include "text/TagFile.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <algorithm>
#include <utility>

namespace Pz {
namespace {

// Reading a file "as text" drops a UTF-8 byte-order mark, as text readers do.
std::string_view WithoutBom(std::string_view text)
{
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.remove_prefix(3);
    return text;
}

// 1-based line of `position`: a CR LF pair, a lone CR and a lone LF each end a line.
size_t LineNumberAt(std::string_view text, size_t position)
{
    size_t line = 1;
    const size_t end = std::min(position, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

} // namespace

TagFile::TagFile()
    : m_root("TagFile")
{
}

bool TagFile::Load(std::string_view fileName, bool /*bOkToFail*/, bool /*bAbsolute*/)
{
    m_root.Clear();
    // A null parent marks the root; GetNextDir stops on it instead of searching for siblings.
    m_root.m_parent = nullptr;
    const std::optional<std::string> text = eng::ReadFile(std::string(fileName));
    if (!text)
        return ReportMissing("file cannot be read", fileName);
    // The view into `text` is needed only during this call, as lines copy their tokens into
    // strings.
    return Parse(WithoutBom(*text), fileName);
}

bool TagFile::AssetLoad(std::string_view fileName, bool /*bOkToFail*/, bool /*bAbsolute*/)
{
    m_root.Clear();
    m_root.m_parent = nullptr;
    const std::optional<std::string> text = eng::Resources::LoadText(fileName);
    if (!text)
        return ReportMissing("resource not found", fileName);
    return Parse(WithoutBom(*text), fileName);
}

bool TagFile::AssetLoad(const std::string* file, bool /*bOkToFail*/, bool /*bAbsolute*/)
{
    m_root.Clear();
    m_root.m_parent = nullptr;
    if (!file)
        return ReportMissing("no resource given", "(resource)");
    return Parse(WithoutBom(*file), "(resource)");
}

bool TagFile::LoadFromData(std::string_view data, bool /*bOkToFail*/, bool /*bAbsolute*/)
{
    m_root.Clear();
    m_root.m_parent = nullptr;
    return Parse(data, "(data)");
}

bool TagFile::Parse(std::string_view text, std::string_view sourceName)
{
    m_lastError.clear();
    TagBuffer buffer(text);
    // ParseRecursive returns true on success, the reverse of the error flag returned here.
    if (m_root.ParseRecursive(buffer))
        return false;
    const char* reason = buffer.ErrorReason() ? buffer.ErrorReason() : "parse failed";
    m_lastError = "line " + std::to_string(LineNumberAt(buffer.Text(), buffer.ErrorPosition())) + ": " + reason;
    eng::Log::Warning("TagFile: " + std::string(sourceName) + ": " + m_lastError);
    return true;
}

// The result is always true, so a loader can return it directly as its error flag.
bool TagFile::ReportMissing(std::string_view what, std::string_view sourceName)
{
    m_lastError = std::string(what);
    eng::Log::Warning("TagFile: " + std::string(sourceName) + ": " + m_lastError);
    return true;
}

const TagDir* TagFile::GetDir(std::string_view path, std::optional<std::string_view> attr) const
{
    return m_root.GetDir(path, attr);
}

const TagDir* TagFile::GetNextDir(const TagDir* last, std::optional<std::string_view> attr) const
{
    if (!last || !last->m_parent)
        return nullptr;
    return last->m_parent->GetNextDir(last, attr);
}

const TagLine* TagFile::GetTag(std::string_view path) const
{
    // A one-character path finds nothing, as in the Part.
    if (path.size() < 2 || path.back() == '/' || path.back() == '\\')
        return nullptr;
    // "A/B/NAME" splits at the last separator, index 3, into directory "A/B" and line "NAME".
    const size_t sep = path.find_last_of("/\\");
    if (sep == std::string_view::npos)
        return m_root.GetTag(path);
    const TagDir* dir = m_root.GetDir(path.substr(0, sep), std::nullopt);
    return dir ? dir->GetTag(path.substr(sep + 1)) : nullptr;
}

const TagLine* TagFile::GetNextTag(const TagLine* last) const
{
    if (!last || !last->m_parent)
        return nullptr;
    return last->m_parent->GetNextTag(last);
}

TagDir* TagFile::GetDir(std::string_view path, std::optional<std::string_view> attr)
{
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is valid because this object is not const.
    return const_cast<TagDir*>(std::as_const(*this).GetDir(path, attr));
}
TagDir* TagFile::GetNextDir(const TagDir* last, std::optional<std::string_view> attr)
{
    return const_cast<TagDir*>(std::as_const(*this).GetNextDir(last, attr));
}
TagLine* TagFile::GetTag(std::string_view path) { return const_cast<TagLine*>(std::as_const(*this).GetTag(path)); }
TagLine* TagFile::GetNextTag(const TagLine* last) { return const_cast<TagLine*>(std::as_const(*this).GetNextTag(last)); }

} // namespace Pz
