/*
 * Splits marked-up text into runs of text, line breaks and sprites, each carrying its complete
 * style. Parse walks the source once and feeds characters and tags to a Parser, which gathers text
 * and writes it out before a style change, break or sprite. Open tags live in two counters and two
 * stacks over the base style. A tag that is not accepted stays in the output as ordinary
 * characters.
 */
#include "engine/ui/RichTextParser.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace eng {
namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    // tolower is undefined for negative values other than EOF, so each char goes through unsigned
    // char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s)
{
    s = Trim(s);
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return s;
}

// A whole, finite number; no trailing characters.
bool Number(std::string_view s, float& out)
{
    const std::string text(Trim(s));
    if (text.empty())
        return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // Rejects trailing characters such as "12px", and overflow, which strtof returns as infinity.
    // out is written only on success.
    if (end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool Index(std::string_view s, int& out)
{
    s = Unquote(s);
    // Six digits at most, so the sum stays within 999999 and cannot overflow an int. Signs are
    // refused below.
    if (s.empty() || s.size() > 6)
        return false;
    int v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Holds references to the base style and the output list, so both must outlive it. Text in
// m_pending belongs to the style in force now, so a method that changes the style or adds another
// kind of run calls Flush first.
class Parser {
public:
    Parser(const TextStyle& base, bool sprites, std::vector<TextRun>& out) : m_base(base), m_sprites(sprites), m_out(out) {}

    void Char(char c) { m_pending.push_back(c); }
    void Text(std::string_view s) { m_pending.append(s); }

    void Break()
    {
        Flush();
        TextRun r;
        r.kind = TextRun::Kind::LineBreak;
        r.style = Style();
        m_out.push_back(std::move(r));
    }

    // Applies a tag (the text between '<' and '>'); false when it is not one we know.
    bool Tag(std::string_view tag)
    {
        const std::string_view t = Trim(tag);
        if (t.empty())
            return false;
        const bool closing = t.front() == '/';
        const std::string_view body = closing ? Trim(t.substr(1)) : t;
        const size_t eq = body.find('=');
        // Only the first '=' splits the tag: "Color = 'red'" gives the name "color" and a value
        // that Unquote reduces to red.
        const std::string name = Lower(Trim(body.substr(0, eq == std::string_view::npos ? body.size() : eq)));
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : body.substr(eq + 1);
        const bool hasValue = eq != std::string_view::npos;

        if (closing) {
            // A closing tag takes no value, so "</color=red>" stays visible as text.
            if (hasValue)
                return false;
            if (name == "b")
                return Pop(m_bold);
            if (name == "i")
                return Pop(m_italic);
            if (name == "color")
                return PopBack(m_colors);
            if (name == "size")
                return PopBack(m_sizes);
            return false;
        }
        if (name == "b" && !hasValue)
            return Push(m_bold);
        if (name == "i" && !hasValue)
            return Push(m_italic);
        if (name == "br" && !hasValue) {
            Break();
            return true;
        }
        if (name == "color" && hasValue) {
            glm::vec4 c;
            bool hasAlpha = false;
            if (!RichTextParser::ParseColor(Unquote(value), c, &hasAlpha))
                return false;
            // Alpha comes from the base style, not from an enclosing color tag, so a label faded
            // through its base colour fades its coloured words too.
            if (!hasAlpha)
                c.a = m_base.color.a;
            Flush();
            m_colors.push_back(c);
            return true;
        }
        if (name == "size" && hasValue)
            return Size(Unquote(value));
        int index = 0;
        // With sprites off the tag is refused and shows as typed.
        if (!m_sprites)
            return false;
        if (name == "sprite" && hasValue && Index(value, index))
            return Sprite(index);
        // "<sprite index=3>" arrives here because the name is everything before '=', with its
        // single inner space.
        if (name == "sprite index" && hasValue && Index(value, index))
            return Sprite(index);
        return false;
    }

    void Flush()
    {
        if (m_pending.empty())
            return;
        const TextStyle style = Style();
        // Joins text whose style did not change in effect: "a<b></b>b" becomes one run "ab".
        if (!m_out.empty() && m_out.back().kind == TextRun::Kind::Text && m_out.back().style == style) {
            m_out.back().text += m_pending;
        } else {
            TextRun r;
            r.text = m_pending;
            r.style = style;
            m_out.push_back(std::move(r));
        }
        m_pending.clear();
    }

private:
    TextStyle Style() const
    {
        TextStyle s = m_base;
        if (!m_sizes.empty())
            s.size = m_sizes.back();
        if (!m_colors.empty())
            s.color = m_colors.back();
        // Tags can only add to the base: a closing b inside a bold base leaves the text bold.
        s.bold = m_base.bold || m_bold > 0;
        s.italic = m_base.italic || m_italic > 0;
        return s;
    }
    bool Push(int& depth)
    {
        Flush();
        ++depth;
        return true;
    }
    bool Pop(int& depth)
    {
        Flush();
        // Depth counts nested tags, so the inner closing tag keeps the outer one in force. A
        // surplus closing tag is swallowed without going below zero.
        if (depth > 0)
            --depth;
        return true;
    }
    template <class T> bool PopBack(std::vector<T>& stack)
    {
        Flush();
        if (!stack.empty())
            stack.pop_back();
        return true;
    }
    bool Size(std::string_view v)
    {
        if (v.empty())
            return false;
        float n = 0.0f;
        float size = 0.0f;
        // Tested before the sign, so "-5%" is read as a percentage and ends at 0 by the clamp
        // below.
        if (v.back() == '%') {
            if (!Number(v.substr(0, v.size() - 1), n))
                return false;
            // Percentages are of the base size, signed values of the current one. With base 20,
            // "150%" gives 30, and "+5" inside it gives 35.
            size = m_base.size * n / 100.0f;
        } else if (v.front() == '+' || v.front() == '-') {
            if (!Number(v, n))
                return false;
            size = Style().size + n;
        } else {
            if (!Number(v, n))
                return false;
            size = n;
        }
        if (size < 0.0f)
            size = 0.0f;
        // Comes after the checks, so a refused value changes nothing, and before the push, so that
        // earlier text keeps its old size.
        Flush();
        m_sizes.push_back(size);
        return true;
    }
    bool Sprite(int index)
    {
        Flush();
        TextRun r;
        r.kind = TextRun::Kind::Sprite;
        // The index is passed on without a check against the number of sprites.
        r.sprite = index;
        r.style = Style();
        m_out.push_back(std::move(r));
        return true;
    }

    const TextStyle& m_base;
    bool m_sprites;
    std::vector<TextRun>& m_out;
    std::string m_pending;
    std::vector<float> m_sizes;
    std::vector<glm::vec4> m_colors;
    int m_bold = 0;
    int m_italic = 0;
};

} // namespace

// Accepts three, four, six or eight hex digits after '#', or one of the names below in any case.
// On failure out is left as it was, while hasAlpha has already been reset to false.
bool RichTextParser::ParseColor(std::string_view text, glm::vec4& out, bool* hasAlpha)
{
    text = Trim(text);
    if (hasAlpha)
        *hasAlpha = false;
    if (!text.empty() && text.front() == '#') {
        const std::string_view hex = text.substr(1);
        float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (hex.size() == 3 || hex.size() == 4) {
            for (size_t i = 0; i < hex.size(); ++i) {
                const int d = Hex(hex[i]);
                if (d < 0)
                    return false;
                // Multiplying by 17 doubles the digit: 8 becomes 136, the same as "88".
                c[i] = static_cast<float>(d * 17) / 255.0f;
            }
        } else if (hex.size() == 6 || hex.size() == 8) {
            for (size_t i = 0; i < hex.size(); i += 2) {
                const int hi = Hex(hex[i]);
                const int lo = Hex(hex[i + 1]);
                if (hi < 0 || lo < 0)
                    return false;
                // Two digits make one channel: "80" is 8 * 16 + 0 = 128, about 0.5. With six
                // digits c[3] keeps its 1.
                c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
        } else {
            return false;
        }
        out = glm::vec4(c[0], c[1], c[2], c[3]);
        if (hasAlpha)
            *hasAlpha = hex.size() == 4 || hex.size() == 8;
        return true;
    }
    struct Named {
        const char* name;
        glm::vec4 color;
    };
    static const Named NAMES[] = {
        {"black", {0, 0, 0, 1}},          {"blue", {0, 0, 1, 1}},   {"green", {0, 1, 0, 1}},
        {"orange", {1, 0.5f, 0, 1}},      {"purple", {0.63f, 0.13f, 0.94f, 1}},
        {"red", {1, 0, 0, 1}},            {"white", {1, 1, 1, 1}},  {"yellow", {1, 1, 0, 1}},
    };
    // Named colours leave hasAlpha false, so a color tag replaces their alpha of 1 with the
    // base's.
    const std::string name = Lower(text);
    for (const Named& n : NAMES)
        if (name == n.name) {
            out = n.color;
            return true;
        }
    return false;
}

std::vector<TextRun> RichTextParser::Parse(std::string_view source, const TextStyle& base, const Options& options)
{
    const bool richText = options.richText;
    std::vector<TextRun> out;
    Parser p(base, options.sprites, out);
    size_t i = 0;
    while (i < source.size()) {
        const char c = source[i];
        // Line ends are breaks even with rich text off, since this test does not depend on the
        // option.
        if (c == '\n') {
            p.Break();
            ++i;
            continue;
        }
        if (c == '\r') { // "\r\n" is one break; a lone '\r' is one too
            p.Break();
            i += (i + 1 < source.size() && source[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (richText && c == '<') {
            // A '<' counts as a tag only if '>' comes before the next '<'. In "a < b <i>c" the
            // first one is therefore plain text and the second still opens italics.
            const size_t close = source.find('>', i + 1);
            const size_t nextOpen = source.find('<', i + 1);
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close) &&
                p.Tag(source.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        // Also reached by the '<' of a refused tag; the rest of that tag then follows character by
        // character.
        p.Char(c);
        ++i;
    }
    // Writes the text after the last tag or break, which would otherwise be lost. Tags still open
    // simply end with the source.
    p.Flush();
    return out;
}

std::string RichTextParser::StripTags(std::string_view source)
{
    std::string out;
    // Works on parsed runs, so refused tags survive as text, sprite runs add nothing, and "\r\n",
    // a lone '\r' and an accepted br tag all come out as '\n'.
    for (const TextRun& r : Parse(source, TextStyle{})) {
        if (r.kind == TextRun::Kind::Text)
            out += r.text;
        else if (r.kind == TextRun::Kind::LineBreak)
            out += '\n';
    }
    return out;
}

} // namespace eng
