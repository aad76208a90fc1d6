/*
 * Breaks styled runs into word, space and sprite tokens, fills lines with them, measures each line
 * and then places it in the rectangle. Tokens carry the index of their run, where size and style
 * are looked up. All lines are measured before the first is placed, since middle and lower
 * alignment start from the total height. Neighbouring text tokens of equal style are joined again
 * on output.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/FontMetrics.h"

#include <algorithm>

namespace eng {
namespace {

enum class TokenKind { Word, Space, Sprite };

struct Token {
    size_t run = 0;
    TokenKind kind = TokenKind::Word;
    std::string text;
    float width = 0.0f;
};

struct Line {
    std::vector<Token> tokens;
    float size = 0.0f; // font size that sets the height of an empty line
};

// Only space and tab separate words. Neither byte occurs inside a multi-byte UTF-8 sequence, so
// scanning byte by byte cannot split a character.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

void TrimTrailingSpaces(std::vector<Token>& tokens)
{
    while (!tokens.empty() && tokens.back().kind == TokenKind::Space)
        tokens.pop_back();
}

float Width(const std::vector<Token>& tokens)
{
    float w = 0.0f;
    for (const Token& t : tokens)
        w += t.width;
    return w;
}

} // namespace

TextLayoutResult TextLayout::Build(const std::vector<TextRun>& runs, const TextLayoutSettings& s, const FontMetrics& m)
{
    TextLayoutResult result;
    if (runs.empty())
        return result;

    // Lines of tokens; a line ends at a break or where the next word does not fit.
    std::vector<Line> lines(1);
    lines.back().size = runs.front().style.size;
    // Without a positive width there is nothing to wrap against, and the text stays on its
    // explicit lines.
    const bool wrap = s.wrap && s.rect.width > 0.0f;
    bool wrapped = false; // the current line began because the previous one was full
    std::vector<Token> group; // a word: text and sprites with no space between
    // Adds the pending word to the current line, or to a new one if it does not fit. With a width
    // of 100 and a line of 60 plus a space of 10, a word of 30 stays and a word of 40 wraps.
    auto flushGroup = [&] {
        if (group.empty())
            return;
        const float gw = Width(group);
        if (wrap && !lines.back().tokens.empty()) {
            std::vector<Token> content = lines.back().tokens;
            TrimTrailingSpaces(content);
            // A line holding only spaces is not broken, so an overlong word follows its indent
            // instead of leaving a blank line above. The small tolerance absorbs rounding in the
            // summed widths.
            if (!content.empty() && Width(lines.back().tokens) + gw > s.rect.width + 1e-3f) {
                TrimTrailingSpaces(lines.back().tokens);
                lines.push_back(Line{});
                lines.back().size = runs[group.front().run].style.size;
                wrapped = true;
            }
        }
        Line& target = lines.back();
        target.tokens.insert(target.tokens.end(), group.begin(), group.end());
        target.size = std::max(target.size, runs[group.back().run].style.size);
        group.clear();
    };

    for (size_t i = 0; i < runs.size(); ++i) {
        const TextRun& run = runs[i];
        const TextStyle& st = run.style;
        if (run.kind == TextRun::Kind::LineBreak) {
            // The pending word belongs before the break, so it is flushed first. The break's size
            // goes to both lines, which gives an empty line between two breaks its height.
            flushGroup();
            lines.back().size = std::max(lines.back().size, st.size);
            lines.push_back(Line{});
            lines.back().size = st.size;
            wrapped = false;
            continue;
        }
        if (run.kind == TextRun::Kind::Sprite) {
            group.push_back({i, TokenKind::Sprite, std::string(), m.SpriteAdvance(st.size)});
            continue;
        }
        size_t p = 0;
        const std::string& text = run.text;
        while (p < text.size()) {
            if (IsSpace(text[p])) {
                flushGroup();
                if (!(wrapped && lines.back().tokens.empty())) // no leading space on a wrapped line
                    lines.back().tokens.push_back({i, TokenKind::Space, text.substr(p, 1),
                                                   m.Advance(s.font, text.substr(p, 1), st.size, st.bold)});
                ++p;
                continue;
            }
            size_t q = p;
            while (q < text.size() && !IsSpace(text[q]))
                ++q;
            const std::string word = text.substr(p, q - p);
            // The group stays open at the end of a run: a word whose last letters are bold is two
            // tokens but wraps as one.
            group.push_back({i, TokenKind::Word, word, m.Advance(s.font, word, st.size, st.bold)});
            p = q;
        }
    }
    flushGroup();

    // Line metrics.
    result.lines.resize(lines.size());
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& line = lines[li];
        TrimTrailingSpaces(line.tokens);
        float height = m.LineHeight(s.font, line.size);
        float ascent = m.Ascent(s.font, line.size);
        for (const Token& t : line.tokens) {
            height = std::max(height, m.LineHeight(s.font, runs[t.run].style.size));
            ascent = std::max(ascent, m.Ascent(s.font, runs[t.run].style.size));
        }
        TextLine& out = result.lines[li];
        out.width = Width(line.tokens);
        // Spacing scales the height but not the ascent, so extra room falls below the text.
        out.height = height * s.lineSpacing;
        out.ascent = ascent;
        result.width = std::max(result.width, out.width);
        result.height += out.height;
    }

    // Placement.
    const int column = static_cast<int>(s.alignment) % 3;
    const int row = static_cast<int>(s.alignment) / 3;
    float top = s.rect.yMax();
    if (row == 1)
        top = s.rect.center().y + result.height * 0.5f;
    else if (row == 2)
        top = s.rect.yMin() + result.height;
    float y = top;
    for (size_t li = 0; li < lines.size(); ++li) {
        TextLine& info = result.lines[li];
        info.baseline = y - info.ascent;
        const float bottom = y - info.height;
        y = bottom;
        // Placement ends at the first line that crosses the bottom edge; it and the lines after it
        // get no runs.
        if (s.truncate && bottom < s.rect.yMin() - 1e-3f)
            break;
        float x = s.rect.xMin();
        if (column == 1)
            x = s.rect.center().x - info.width * 0.5f;
        else if (column == 2)
            x = s.rect.xMax() - info.width;
        for (const Token& t : lines[li].tokens) {
            const TextRun& run = runs[t.run];
            // Consecutive words and spaces of one style on a line become a single run, positioned
            // at its first token.
            const bool mergeable = t.kind != TokenKind::Sprite && !result.runs.empty() &&
                                   result.runs.back().line == static_cast<int>(li) &&
                                   result.runs.back().kind == TextRun::Kind::Text && result.runs.back().style == run.style;
            if (mergeable) {
                result.runs.back().text += t.text;
                result.runs.back().width += t.width;
            } else {
                PlacedRun placed;
                placed.kind = t.kind == TokenKind::Sprite ? TextRun::Kind::Sprite : TextRun::Kind::Text;
                placed.text = t.text;
                placed.sprite = run.sprite;
                placed.style = run.style;
                placed.position = {x, info.baseline};
                placed.width = t.width;
                placed.line = static_cast<int>(li);
                result.runs.push_back(std::move(placed));
            }
            x += t.width;
        }
    }
    return result;
}

} // namespace eng
