#pragma once
// RichTextParser: turns a label's text into styled runs for layout and drawing.
//
// Tags (names case-insensitive, values may be quoted):
//   <b> </b>, <i> </i>                 bold, italic
//   <color=#RGB|#RGBA|#RRGGBB|#RRGGBBAA|name> </color>   (names: black, blue, green,
//                                       orange, purple, red, white, yellow)
//   <size=N%> relative to the label's size, <size=N> absolute, <size=+N>/<size=-N>
//   relative to the current size; </size>
//   <sprite=N>, <sprite index=N>       an inline icon (sprite N of the label's sheet)
//   <br>                               a line break, as is a newline character
// A colour without its own alpha takes the label's alpha, so fading a label fades its
// coloured spans too. Anything else in angle brackets, a tag with a bad value and a '<'
// without a '>' stay as text. Closing tags pop their own kind only; one that matches nothing is dropped,
// and tags left open run to the end of the text.
#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct TextStyle {
    float size = 36.0f;
    glm::vec4 color{1.0f};
    bool bold = false;
    bool italic = false;
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    enum class Kind { Text, Sprite, LineBreak };
    Kind kind = Kind::Text;
    std::string text; // UTF-8, for Text runs
    int sprite = -1;  // for Sprite runs
    TextStyle style;
};

class RichTextParser {
public:
    struct Options {
        bool richText = true; // false: only newlines are interpreted
        bool sprites = true;  // false: sprite tags stay as text
    };
    static std::vector<TextRun> Parse(std::string_view source, const TextStyle& base, const Options& options);
    static std::vector<TextRun> Parse(std::string_view source, const TextStyle& base) { return Parse(source, base, Options{}); }
    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name; hasAlpha (optional) tells
    // whether the text gave an alpha.
    static bool ParseColor(std::string_view text, glm::vec4& out, bool* hasAlpha = nullptr);
    // The text without tags (what a screen reader or a log would show).
    static std::string StripTags(std::string_view source);
};

} // namespace eng
