#pragma once
// A tag text: the tree parsed from a file, a resource or a string, with
// lookups by path. Read only; nothing in the game writes tag text to storage.
//
// The load operations return an ERROR flag, as in the Part: true when the text was not
// read or not parsed, false on success. After a failure the tree must not be used.
#include "text/TagDir.h"

#include <optional>
#include <string>
#include <string_view>

namespace Pz {

class TagFile {
public:
    TagFile();
    TagFile(const TagFile&) = delete;
    TagFile& operator=(const TagFile&) = delete;

    TagDir m_root;     // named "TagFile" until a load names it after the outermost directory
    std::string m_name; // not used

    // `bOkToFail` and `bAbsolute` are accepted and not used (as in the Part).
    // A file in storage, read as UTF-8 text (a leading byte-order mark is dropped).
    [[nodiscard]] bool Load(std::string_view fileName, bool bOkToFail = false, bool bAbsolute = false);
    // A text resource by path under the assets ("Text/Eng/Menu"), through eng::Resources.
    [[nodiscard]] bool AssetLoad(std::string_view fileName, bool bOkToFail = false, bool bAbsolute = false);
    // A text resource already at hand; nullptr is a missing resource.
    [[nodiscard]] bool AssetLoad(const std::string* file, bool bOkToFail = false, bool bAbsolute = false);
    // The given text, parsed as it stands.
    [[nodiscard]] bool LoadFromData(std::string_view data, bool bOkToFail = false, bool bAbsolute = false);

    // Why the last load failed ("line 3: '{' expected after a directory header"), or "".
    const std::string& LastError() const { return m_lastError; }

    const TagDir* GetDir(std::string_view path, std::optional<std::string_view> attr = std::nullopt) const;
    TagDir* GetDir(std::string_view path, std::optional<std::string_view> attr = std::nullopt);
    const TagDir* GetNextDir(const TagDir* last, std::optional<std::string_view> attr = std::nullopt) const;
    TagDir* GetNextDir(const TagDir* last, std::optional<std::string_view> attr = std::nullopt);
    // "DIR/SUB/NAME" (or '\'): line NAME of directory DIR/SUB below the root; "NAME":
    // a line of the root. None for an empty or one-character path or a trailing separator.
    const TagLine* GetTag(std::string_view path) const;
    TagLine* GetTag(std::string_view path);
    const TagLine* GetNextTag(const TagLine* last) const;
    TagLine* GetNextTag(const TagLine* last);

private:
    bool Parse(std::string_view text, std::string_view sourceName);
    bool ReportMissing(std::string_view what, std::string_view sourceName);

    std::string m_lastError;
};

} // namespace Pz
