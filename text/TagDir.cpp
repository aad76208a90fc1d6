/*
 * Implements a directory node of a tagged text tree: parsing, building, removal and lookup. Each
 * child is owned by m_lines or m_dirs and listed once more in m_nodes, which keeps lines and
 * directories together in their common order. The three lists must change together, and a child's
 * m_slotHint must match its place in the owning list. ParseRecursive reads a header and a body
 * from a shared TagBuffer and calls itself for nested directories, while the Get methods search
 * the direct children or follow a path.
 */
#include "text/TagDir.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Pz {
namespace {

// Without a filter any directory passes. With one, the directory must have an attribute and it
// must be equal apart from case.
bool AttributeMatches(const std::optional<std::string>& attribute, std::optional<std::string_view> attr)
{
    return !attr || (attribute && TagNode::EqualsIgnoreCase(*attribute, *attr));
}

// Position of `node` in `list`: the node's hint when it is right, else a search.
template <class T>
auto FindSlot(const std::vector<std::unique_ptr<T>>& list, const TagNode* node)
{
    // The hint is checked against the list before use, so a stale one costs a search but gives no
    // wrong result. A node of another directory ends at list.end(). The node is dereferenced, so
    // it must be non-null and still alive.
    if (node->m_slotHint < list.size() && list[node->m_slotHint].get() == node)
        return list.begin() + static_cast<std::ptrdiff_t>(node->m_slotHint);
    return std::find_if(list.begin(), list.end(), [node](const auto& p) { return p.get() == node; });
}

// Counts the directories being parsed, so nesting is bounded.
struct DepthScope {
    explicit DepthScope(TagBuffer& b) : buffer(b) { ++buffer.m_depth; }
    ~DepthScope() { --buffer.m_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    TagBuffer& buffer;
};

} // namespace

TagDir::TagDir(std::string name)
    : TagNode(TagNodeType::TYPE_TAGDIR, std::move(name))
{
}

TagDir::TagDir(std::string name, std::string attribute)
    : TagNode(TagNodeType::TYPE_TAGDIR, std::move(name))
    , m_attribute(std::move(attribute))
{
}

TagDir::~TagDir()
{
    // Plain member destruction would recurse once per nesting level. AddDir puts no limit on
    // depth, so a deep tree could exhaust the stack; this list is worked off in a loop instead.
    std::vector<std::unique_ptr<TagDir>> pending = std::move(m_dirs);
    while (!pending.empty()) {
        std::unique_ptr<TagDir> dir = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<TagDir>& child : dir->m_dirs)
            pending.push_back(std::move(child));
        dir->m_dirs.clear();
        dir->m_nodes.clear();
    } // each directory is freed here with no nested directories left in it
}

bool TagDir::ParseRecursive(TagBuffer& builder)
{
    // Counts this directory before the test below, so exactly MAX_DEPTH nested levels are accepted
    // and the next one fails.
    const DepthScope depth(builder);
    const size_t headerPos = builder.Position();
    if (builder.m_depth > TagBuffer::MAX_DEPTH)
        return builder.Fail(headerPos, "directories are nested too deeply");

    // 1-2. Header: one or two tokens, the first a valid tag name. The header line is
    // tokenised as it stands (not cleaned), as the Part's step 1 says.
    const std::string_view header = GetLine(builder);
    if (header.empty())
        return builder.Fail(headerPos, "the header line is empty");
    std::vector<std::string_view> tokens;
    TokenizeLine(header, tokens);
    if (tokens.empty() || tokens.size() > 2)
        return builder.Fail(headerPos, "a header must have one or two tokens");
    if (!IsValidTagName(tokens[0]))
        return builder.Fail(headerPos, "the header's name is not a valid tag name");
    // The tokens are views, so name and attribute are copied into the node. With one token, as in
    // "name", the attribute is reset and a value from earlier does not remain.
    m_name.assign(tokens[0]);
    if (tokens.size() == 2)
        m_attribute.emplace(tokens[1]);
    else
        m_attribute.reset();

    // 3. The next non-empty line must open the body.
    size_t linePos = builder.Position();
    std::string_view line;
    do {
        linePos = builder.Position();
        line = CleanString(GetLine(builder));
    } while (line.empty() && !builder.Empty());
    // An empty line here means the text ran out, so the error points at the end; otherwise it
    // points at the start of the line that should have opened the body.
    if (line.empty() || line.front() != '{')
        return builder.Fail(line.empty() ? builder.Position() : linePos, "'{' expected after a directory header");

    // 4. Body lines up to '}' or the end of the text.
    while (!builder.Empty()) {
        // Remembered so that the line can be handed back if it turns out to be the header of a
        // nested directory.
        const size_t start = builder.Position();
        line = CleanString(GetLine(builder));
        if (line.empty())
            continue;
        if (line.front() == '}')
            break;
        TokenizeLine(line, tokens); // a non-empty cleaned line gives at least one token
        // The '{' test is made only for a valid name: testing every line could scan
        // the same run of blank text over and over.
        if (IsValidTagName(tokens[0]) && FindBeginBracket(builder)) {
            auto dir = std::make_unique<TagDir>(std::string());
            dir->m_parent = this;
            // Goes back to the start of the header line, because the nested call reads its own
            // header. The distance is taken from the current position, so it holds wherever the
            // '{' test left the buffer.
            builder.PutBack(builder.Position() - start);
            if (!dir->ParseRecursive(builder))
                return false;
            // The size before the insertion is the index the child is about to get. A child that
            // fails to parse never reaches the lists and is freed on return.
            dir->m_slotHint = m_dirs.size();
            m_nodes.push_back(dir.get());
            m_dirs.push_back(std::move(dir));
            continue;
        }
        auto tagLine = std::make_unique<TagLine>();
        tagLine->m_parent = this;
        tagLine->SetFromTokens(tokens);
        tagLine->m_slotHint = m_lines.size();
        m_nodes.push_back(tagLine.get());
        m_lines.push_back(std::move(tagLine));
    }
    return true;
}

void TagDir::Clear()
{
    // The plain pointers in m_nodes go first, so none of them is left pointing at a freed child.
    m_nodes.clear();
    m_lines.clear();
    m_dirs.clear();
}

TagLine* TagDir::AddLine(std::string_view lineStr)
{
    auto line = std::make_unique<TagLine>(std::string(lineStr));
    line->m_parent = this;
    line->m_slotHint = m_lines.size();
    // The child lives on the heap, so the returned pointer stays valid when the lists grow, until
    // the line is removed or the directory is cleared or destroyed.
    TagLine* result = line.get();
    m_nodes.push_back(result);
    m_lines.push_back(std::move(line));
    return result;
}

TagDir* TagDir::AddDir(std::string_view dirStr)
{
    auto dir = std::make_unique<TagDir>(std::string(dirStr));
    dir->m_parent = this;
    dir->m_slotHint = m_dirs.size();
    TagDir* result = dir.get();
    m_nodes.push_back(result);
    m_dirs.push_back(std::move(dir));
    return result;
}

TagDir* TagDir::AddDir(std::string_view dirStr, std::string_view dirAtt)
{
    TagDir* dir = AddDir(dirStr);
    dir->m_attribute.emplace(dirAtt);
    return dir;
}

void TagDir::RemoveLine(const TagLine* pLine)
{
    if (!pLine)
        return;
    const auto it = FindSlot(m_lines, pLine);
    if (it == m_lines.end())
        return;
    // This must come before the erase from m_lines, which frees the line that pLine points to.
    m_nodes.erase(std::find(m_nodes.begin(), m_nodes.end(), static_cast<const TagNode*>(pLine)));
    // Lines behind the gap move down by one, and their hints with them: removing slot 1 of four
    // turns hints 2 and 3 into 1 and 2.
    for (auto later = m_lines.erase(it); later != m_lines.end(); ++later)
        --(*later)->m_slotHint;
}

void TagDir::RemoveDir(const TagDir* pDir)
{
    if (!pDir)
        return;
    // A directory that is not a direct child is not found, and the call then changes nothing.
    const auto it = FindSlot(m_dirs, pDir);
    if (it == m_dirs.end())
        return;
    m_nodes.erase(std::find(m_nodes.begin(), m_nodes.end(), static_cast<const TagNode*>(pDir)));
    for (auto later = m_dirs.erase(it); later != m_dirs.end(); ++later)
        --(*later)->m_slotHint;
}

const TagLine* TagDir::GetTag(std::string_view name) const
{
    for (const auto& line : m_lines) {
        if (line->m_name == name)
            return line.get();
    }
    return nullptr;
}

const TagLine* TagDir::GetNextTag(const TagLine* last) const
{
    if (!last)
        return nullptr;
    // The search goes on behind `last`, so passing each result back in walks the lines of the same
    // name in order; null ends the walk.
    auto it = FindSlot(m_lines, last);
    if (it == m_lines.end())
        return nullptr;
    for (++it; it != m_lines.end(); ++it) {
        if (EqualsIgnoreCase((*it)->m_name, last->m_name))
            return it->get();
    }
    return nullptr;
}

const TagDir* TagDir::GetDir(std::string_view path, std::optional<std::string_view> attr) const
{
    // A path, like the text, ends at a NUL.
    path = path.substr(0, path.find('\0'));
    const TagDir* current = this;
    while (!path.empty()) {
        // Either slash separates components. For "a/b" the first child named a is entered and b is
        // looked up inside it; the attribute filter applies to the final directory alone.
        const size_t sep = path.find_first_of("/\\");
        const std::string_view component = path.substr(0, sep);
        if (sep != std::string_view::npos) {
            const TagDir* next = nullptr;
            for (const auto& dir : current->m_dirs) {
                if (EqualsIgnoreCase(dir->m_name, component)) {
                    next = dir.get();
                    break;
                }
            }
            if (!next)
                return nullptr;
            current = next;
            path.remove_prefix(sep + 1);
            continue;
        }
        for (const auto& dir : current->m_dirs) {
            if (EqualsIgnoreCase(dir->m_name, component) && AttributeMatches(dir->m_attribute, attr))
                return dir.get();
        }
        return nullptr;
    }
    // Reached when the path is empty or ends in a separator: "a/" gives directory a itself,
    // provided its attribute passes the filter.
    return AttributeMatches(current->m_attribute, attr) ? current : nullptr;
}

const TagDir* TagDir::GetNextDir(const TagDir* last, std::optional<std::string_view> attr) const
{
    // Comparing the parent first rejects a directory from elsewhere in the tree without searching
    // the list.
    if (!last || last->m_parent != this)
        return nullptr;
    auto it = FindSlot(m_dirs, last);
    if (it == m_dirs.end())
        return nullptr;
    for (++it; it != m_dirs.end(); ++it) {
        if (EqualsIgnoreCase((*it)->m_name, last->m_name) && AttributeMatches((*it)->m_attribute, attr))
            return it->get();
    }
    return nullptr;
}

// Non-const forms: the tree is this directory's own, so handing out mutable children
// of a mutable directory is sound.
TagLine* TagDir::GetTag(std::string_view name) { return const_cast<TagLine*>(std::as_const(*this).GetTag(name)); }
TagLine* TagDir::GetNextTag(const TagLine* last) { return const_cast<TagLine*>(std::as_const(*this).GetNextTag(last)); }
TagDir* TagDir::GetDir(std::string_view path, std::optional<std::string_view> attr)
{
    // as_const selects the const overload; without it the call would resolve to this same function
    // and never end.
    return const_cast<TagDir*>(std::as_const(*this).GetDir(path, attr));
}
TagDir* TagDir::GetNextDir(const TagDir* last, std::optional<std::string_view> attr)
{
    return const_cast<TagDir*>(std::as_const(*this).GetNextDir(last, attr));
}

} // namespace Pz
