#pragma once
// TextGraphic: what the two label kinds share: the text, font, size, style, alignment,
// wrapping and the styled runs and layout the renderer draws. Text is the plain label;
// RichText also takes inline sprites from a sprite sheet.
#include "engine/ui/Graphic.h"
#include "engine/ui/RichTextParser.h"
#include "engine/ui/TextLayout.h"

#include <string>
#include <vector>

namespace eng {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class TextGraphic : public Graphic {
public:
    void Reflect(Fields& f) override;

    const std::string& text() const { return m_text; }
    void SetText(std::string text);
    const std::string& font() const { return m_font; }
    void SetFont(std::string font);
    float fontSize() const { return m_fontSize; }
    void SetFontSize(float size);
    FontStyle fontStyle() const { return m_fontStyle; }
    void SetFontStyle(FontStyle style);
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor a);
    bool supportRichText() const { return m_richText; }
    void SetSupportRichText(bool on);
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float s);
    HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode m);

    // The text as styled runs (tags applied), and those runs placed in the rectangle;
    // both cached until the text, its style or the rectangle change.
    const std::vector<TextRun>& runs() const;
    const TextLayoutResult& layout() const;
    // Width of the longest line without wrapping; height of all lines wrapped at the
    // current width.
    float preferredWidth() const;
    float preferredHeight() const;

protected:
    TextGraphic() = default;
    virtual bool allowsSprites() const = 0;

private:
    TextStyle BaseStyle() const;
    TextLayoutSettings Settings(bool wrap) const;

    std::string m_text;
    std::string m_font;
    float m_fontSize = 36.0f;
    FontStyle m_fontStyle = FontStyle::Normal;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_richText = true;
    float m_lineSpacing = 1.0f;
    HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;

    mutable std::vector<TextRun> m_runs;
    mutable uint32_t m_runsVersion = 0;
    mutable TextLayoutResult m_layout;
    struct LayoutKey {
        uint32_t visual = 0, rect = 0;
        const void* metrics = nullptr;
        bool operator==(const LayoutKey&) const = default;
    };
    mutable LayoutKey m_layoutKey;
    mutable LayoutKey m_preferredKey;
    mutable float m_preferredWidth = 0.0f;
};

} // namespace eng
