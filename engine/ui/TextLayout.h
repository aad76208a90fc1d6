#pragma once
// TextLayout: places styled runs in a rectangle: explicit breaks, word wrapping at
// spaces (a word wider than the line gets a line of its own), line heights from the
// largest size on each line, and alignment. The renderer draws the placed runs as they
// are; preferred sizes come from the same pass.
#include "engine/ui/Rect.h"
#include "engine/ui/RichTextParser.h"

#include <string_view>
#include <vector>

namespace eng {

class FontMetrics;

enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

struct TextLayoutSettings {
    std::string_view font;
    Rect rect;                         // in the label's local space
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;                  // break lines at the rectangle's width
    bool truncate = false;             // drop lines that do not fit the rectangle's height
    float lineSpacing = 1.0f;          // factor on the line height
};

struct PlacedRun {
    TextRun::Kind kind = TextRun::Kind::Text; // Text or Sprite
    std::string text;
    int sprite = -1;
    TextStyle style;
    glm::vec2 position{0.0f}; // left end of the baseline
    float width = 0.0f;
    int line = 0;
};

struct TextLine {
    float width = 0.0f;    // without trailing spaces
    float height = 0.0f;
    float ascent = 0.0f;
    float baseline = 0.0f; // y of the baseline
};

struct TextLayoutResult {
    std::vector<PlacedRun> runs;
    std::vector<TextLine> lines; // every line, also those truncated away
    float width = 0.0f;          // widest line
    float height = 0.0f;         // all lines
};

class TextLayout {
public:
    static TextLayoutResult Build(const std::vector<TextRun>& runs, const TextLayoutSettings& settings,
                                  const FontMetrics& metrics);
};

} // namespace eng
