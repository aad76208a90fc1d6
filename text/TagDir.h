#pragma once
// A tag directory: a named block in braces holding tag lines and nested
// directories. The directory owns its children; the pointers its lookups return stay
// valid until the node is removed or the directory is cleared, reloaded or destroyed.
#include "text/TagLine.h"
#include "text/TagNode.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Pz {

class TagDir : public TagNode {
public:
    explicit TagDir(std::string name);
    TagDir(std::string name, std::string attribute);
    // Frees nested directories with a work list, so a deep tree cannot exhaust the stack.
    ~TagDir() override;

    std::optional<std::string> m_attribute;        // second word of the header line
    std::vector<std::unique_ptr<TagLine>> m_lines; // lines directly inside, in order
    std::vector<std::unique_ptr<TagDir>> m_dirs;   // directories directly inside, in order
    std::vector<TagNode*> m_nodes;                 // all children in the order they were added

    // Parses one directory (header, '{', body up to '}' or the end) from the front of
    // the buffer, consuming what it reads. False on a malformed header, a missing '{',
    // a failed nested directory, or nesting deeper than TagBuffer::MAX_DEPTH; the
    // buffer then says why and where.
    bool ParseRecursive(TagBuffer& builder);

    void Clear();
    // A new line named `lineStr` (not parsed), without arguments, appended.
    TagLine* AddLine(std::string_view lineStr);
    TagDir* AddDir(std::string_view dirStr);
    TagDir* AddDir(std::string_view dirStr, std::string_view dirAtt);
    // Removes (and frees) the node when it is a child of this directory; else nothing.
    void RemoveLine(const TagLine* pLine);
    void RemoveDir(const TagDir* pDir);

    // First line named `name`, compared with case.
    const TagLine* GetTag(std::string_view name) const;
    TagLine* GetTag(std::string_view name);
    // Next line after `last` with the same name, ignoring case.
    const TagLine* GetNextTag(const TagLine* last) const;
    TagLine* GetNextTag(const TagLine* last);
    // Directory by path ("a/b\\c", names ignoring case) below this one; with `attr`, the
    // last directory must carry that attribute (ignoring case).
    const TagDir* GetDir(std::string_view path, std::optional<std::string_view> attr = std::nullopt) const;
    TagDir* GetDir(std::string_view path, std::optional<std::string_view> attr = std::nullopt);
    // Next directory after `last` (a child of this one) with the same name and, when
    // given, the attribute `attr`; both ignoring case.
    const TagDir* GetNextDir(const TagDir* last, std::optional<std::string_view> attr = std::nullopt) const;
    TagDir* GetNextDir(const TagDir* last, std::optional<std::string_view> attr = std::nullopt);
};

} // namespace Pz
