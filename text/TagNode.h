#pragma once
// Pz tag text format: the common base of directories and lines, the
// character classes of the grammar, and the line-level steps of the parser.
//
// Text is UTF-8 in std::string. The Part speaks of 16-bit characters, but every
// character the grammar looks at is ASCII, and no byte of a multi-byte UTF-8 sequence
// is ASCII, so classifying bytes gives the same tree as classifying UTF-16 code units.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Pz {

class TagDir;

// The text a parse has not consumed yet: the Part's growable "builder". Consuming
// moves a cursor forward instead of erasing the front, and putting characters back
// moves it back, so a whole parse is linear in the length of the text.
// The text ends at its first NUL character: a NUL ends its line, and what follows it
// is ignored (the Part leaves the rest of the text to us; this way parsing always ends).
class TagBuffer {
public:
    // Directories nested deeper than this make the parse fail (bounded stack use).
    static constexpr int MAX_DEPTH = 256;

    explicit TagBuffer(std::string_view text);

    bool Empty() const { return m_pos >= m_text.size(); }
    std::string_view Rest() const { return m_text.substr(m_pos); }
    size_t Position() const { return m_pos; }
    std::string_view Text() const { return m_text; }

    void Consume(size_t count);
    // Puts back the last `count` consumed characters (no further back than the start).
    void PutBack(size_t count);

    // Records why and where the parse failed (only the first failure is kept) and
    // returns false, so a parse step can `return builder.Fail(...)`.
    bool Fail(size_t position, const char* reason);
    const char* ErrorReason() const { return m_errorReason; }
    size_t ErrorPosition() const { return m_errorPos; }

    int m_depth = 0; // directories being parsed right now, outermost = 1

private:
    std::string_view m_text;
    size_t m_pos = 0;
    const char* m_errorReason = nullptr;
    size_t m_errorPos = 0;
};

class TagNode {
public:
    enum class TagNodeType : int32_t { TYPE_TAGLINE = 0, TYPE_TAGDIR = 1 };

    virtual ~TagNode() = default;
    TagNode(const TagNode&) = delete;
    TagNode& operator=(const TagNode&) = delete;

    TagNodeType m_type;
    std::string m_name;
    TagDir* m_parent = nullptr; // the directory that owns this node; none for a root
    // Where the node stood in its parent's m_lines or m_dirs when last placed: lets
    // GetNextTag/GetNextDir start without a search. Checked before use, so a stale
    // value (after edits of the public lists) only costs a search.
    size_t m_slotHint = 0;

    // Character classes, on character codes (bytes of UTF-8 text).
    // White space: codes 0 to 30 and 32 (code 31 is not white space).
    static bool IsWhiteSpace(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        return u <= 30 || u == 32;
    }
    static bool IsTagNameChar(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    }
    // Number characters inside vectors and colours; '+' is not one of them.
    static bool IsFloatChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'E' || c == 'e' || c == 'f'; }
    static bool IsValidTagName(std::string_view name);

    // Takes the characters up to the first line feed or carriage return (or the end)
    // from the front of the buffer, and every line feed and carriage return directly
    // after them; returns the line without its break.
    static std::string_view GetLine(TagBuffer& builder);
    // Drops leading white space, a comment (from "//" or '#' outside double quotes) and
    // trailing white space. The result is a part of `line`.
    static std::string_view CleanString(std::string_view line);
    // Splits a cleaned line into tokens (views into `line`); `tokens` is cleared first.
    static void TokenizeLine(std::string_view line, std::vector<std::string_view>& tokens);
    static std::vector<std::string> TokenizeLine(std::string_view line);
    // Whether the rest of the buffer, after white space, begins with '{'.
    static bool FindBeginBracket(const TagBuffer& builder);

    // ASCII case-insensitive equality (names are tag-name characters in practice).
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);

protected:
    TagNode(TagNodeType type, std::string name) : m_type(type), m_name(std::move(name)) {}
};

} // namespace Pz
