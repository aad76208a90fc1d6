/*
 * Breaks raw tag text into lines and lines into tokens. GetLine takes a line off the front of a
 * TagBuffer, CleanString trims it and cuts its comment, and TokenizeLine splits the rest. The
 * results are views into the text given to the TagBuffer, which is not copied, so that text must
 * outlive them. The steps share the buffer's cursor: GetLine moves it, while FindBeginBracket only
 * looks ahead.
 */
#include "text/TagNode.h"

#include <algorithm>
#include <cstring>

namespace Pz {

TagBuffer::TagBuffer(std::string_view text)
    : m_text(text)
{
    // An empty view may hold a null pointer, which memchr must not be given, so empty text skips
    // the search.
    if (const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size()))
        m_text = text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
}

// Clamped to the text's size, because Rest() calls substr, which throws for a start past the end.
void TagBuffer::Consume(size_t count) { m_pos = std::min(m_text.size(), m_pos + count); }

// At position 3 a count of 5 goes back by 3, to 0; without the clamp the unsigned position would
// wrap.
void TagBuffer::PutBack(size_t count) { m_pos -= std::min(m_pos, count); }

bool TagBuffer::Fail(size_t position, const char* reason)
{
    if (!m_errorReason) {
        // Only the pointer is kept, so the reason must outlive the buffer, as a string literal
        // does.
        m_errorReason = reason;
        m_errorPos = position;
    }
    return false;
}

bool TagNode::IsValidTagName(std::string_view name)
{
    // Needed because the loop below would accept an empty name.
    if (name.empty())
        return false;
    for (char c : name) {
        if (!IsTagNameChar(c))
            return false;
    }
    return true;
}

std::string_view TagNode::GetLine(TagBuffer& builder)
{
    const std::string_view rest = builder.Rest();
    const size_t n = rest.size();
    size_t end = 0;
    while (end < n && rest[end] != '\n' && rest[end] != '\r')
        ++end;
    size_t next = end;
    // Takes the whole run of breaks, so "a\r\n\nb" gives "a" and leaves "b". A break at the very
    // front gives an empty line, which does not mean the buffer is empty.
    while (next < n && (rest[next] == '\n' || rest[next] == '\r'))
        ++next;
    builder.Consume(next);
    return rest.substr(0, end);
}

std::string_view TagNode::CleanString(std::string_view line)
{
    const size_t n = line.size();
    size_t begin = 0;
    while (begin < n && IsWhiteSpace(line[begin]))
        ++begin;
    // Leading white space holds no quote, so toggling from `begin` is toggling from the
    // line's first character. Single quotes do not protect '#' or "//".
    size_t end = n;
    bool quoted = false;
    for (size_t i = begin; i < n; ++i) {
        const char c = line[i];
        // In a "x#y" // z the first '#' is inside quotes and stays, and the cut falls at "//".
        // After an unclosed quote nothing counts as a comment.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '#' || (c == '/' && i + 1 < n && line[i + 1] == '/'))) {
            end = i;
            break;
        }
    }
    // Stopping at `begin` makes a line with only a comment come out empty.
    while (end > begin && IsWhiteSpace(line[end - 1]))
        --end;
    return line.substr(begin, end - begin);
}

void TagNode::TokenizeLine(std::string_view line, std::vector<std::string_view>& tokens)
{
    tokens.clear();
    const size_t n = line.size();
    size_t i = 0;
    while (true) {
        while (i < n && IsWhiteSpace(line[i]))
            ++i;
        if (i >= n)
            break;
        const char c = line[i];
        if (c == '"' || c == '\'') {
            // No escapes. An unclosed quote takes everything to the end of the line,
            // the line's last character included (the Part leaves that to us).
            const size_t close = line.find(c, i + 1);
            if (close == std::string_view::npos) {
                tokens.push_back(line.substr(i + 1));
                break;
            }
            // The quotes are dropped, so a pair with nothing between them still gives an empty
            // token.
            tokens.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '(' || c == '[') {
            // Brackets do not nest; an unclosed bracket runs to the end of the line.
            const size_t close = line.find(c == '(' ? ')' : ']', i + 1);
            if (close == std::string_view::npos) {
                tokens.push_back(line.substr(i));
                break;
            }
            // Unlike quotes, brackets stay in the token: (1, 2) is one token, blanks included.
            tokens.push_back(line.substr(i, close - i + 1));
            i = close + 1;
        } else {
            // Quotes and brackets matter only at the start of a token: x(1 2) splits into x(1 and
            // 2).
            size_t end = i + 1;
            while (end < n && !IsWhiteSpace(line[end]))
                ++end;
            tokens.push_back(line.substr(i, end - i));
            i = end;
        }
    }
}

std::vector<std::string> TagNode::TokenizeLine(std::string_view line)
{
    std::vector<std::string_view> views;
    TokenizeLine(line, views);
    // Copies the views, so the result does not depend on `line` staying alive.
    return std::vector<std::string>(views.begin(), views.end());
}

bool TagNode::FindBeginBracket(const TagBuffer& builder)
{
    const std::string_view rest = builder.Rest();
    // Line breaks are white space too, so the brace may stand on a later line.
    for (char c : rest) {
        if (!IsWhiteSpace(c))
            return c == '{';
    }
    return false;
}

bool TagNode::EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Folded by hand, so the locale plays no part and bytes outside A to Z compare as they
        // are.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace Pz
