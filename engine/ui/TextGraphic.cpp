/*
 * Holds a label's text settings and turns them into styled runs and a placed layout on demand.
 * Setters store a value and mark the vertices dirty; nothing is parsed or measured until runs(),
 * layout() or a preferred size is asked for. Those results are mutable caches compared with
 * visualVersion(), so a new setting that affects the text must mark the label dirty too.
 */
#include "engine/ui/TextGraphic.h"

#include "engine/core/Reflect.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace eng {

void TextGraphic::Reflect(Fields& f)
{
    Graphic::Reflect(f);
    f.Field("text", m_text);
    f.Field("font", m_font);
    f.Field("fontSize", m_fontSize);
    f.Field("fontStyle", m_fontStyle);
    f.Field("alignment", m_alignment);
    f.Field("richText", m_richText);
    f.Field("lineSpacing", m_lineSpacing);
    f.Field("horizontalOverflow", m_horizontalOverflow);
    f.Field("verticalOverflow", m_verticalOverflow);
    // The negated comparison also catches NaN, which fails every ordering test; isfinite then
    // rejects infinity.
    if (!(m_fontSize >= 0.0f) || !std::isfinite(m_fontSize))
        m_fontSize = 0.0f;
    // TextLayout::Build splits this value into column and row, so it must stay within the nine
    // anchors.
    if (m_alignment < TextAnchor::UpperLeft || m_alignment > TextAnchor::LowerRight)
        m_alignment = TextAnchor::UpperLeft;
    if (!std::isfinite(m_lineSpacing))
        m_lineSpacing = 1.0f;
}

void TextGraphic::SetText(std::string text)
{
    // Equal text leaves the cached runs and layout untouched.
    if (text == m_text)
        return;
    m_text = std::move(text);
    SetVerticesDirty();
}

void TextGraphic::SetFont(std::string font) { m_font = std::move(font); SetVerticesDirty(); }
void TextGraphic::SetFontSize(float size)
{
    m_fontSize = size >= 0.0f && std::isfinite(size) ? size : 0.0f;
    SetVerticesDirty();
}
void TextGraphic::SetFontStyle(FontStyle style) { m_fontStyle = style; SetVerticesDirty(); }
void TextGraphic::SetAlignment(TextAnchor a) { m_alignment = a; SetVerticesDirty(); }
void TextGraphic::SetSupportRichText(bool on) { m_richText = on; SetVerticesDirty(); }
void TextGraphic::SetLineSpacing(float s) { m_lineSpacing = std::isfinite(s) ? s : 1.0f; SetVerticesDirty(); }
void TextGraphic::SetHorizontalOverflow(HorizontalWrapMode m) { m_horizontalOverflow = m; SetVerticesDirty(); }
void TextGraphic::SetVerticalOverflow(VerticalWrapMode m) { m_verticalOverflow = m; SetVerticesDirty(); }

TextStyle TextGraphic::BaseStyle() const
{
    TextStyle s;
    s.size = m_fontSize;
    s.color = color();
    s.bold = m_fontStyle == FontStyle::Bold || m_fontStyle == FontStyle::BoldAndItalic;
    s.italic = m_fontStyle == FontStyle::Italic || m_fontStyle == FontStyle::BoldAndItalic;
    return s;
}

const std::vector<TextRun>& TextGraphic::runs() const
{
    if (m_runsVersion != visualVersion()) {
        RichTextParser::Options options;
        options.richText = m_richText;
        options.sprites = allowsSprites();
        m_runs = RichTextParser::Parse(m_text, BaseStyle(), options);
        m_runsVersion = visualVersion();
    }
    return m_runs;
}

TextLayoutSettings TextGraphic::Settings(bool wrap) const
{
    TextLayoutSettings s;
    // A view of m_font, so the settings must not outlive a change of the font name.
    s.font = m_font;
    if (const RectTransform* rt = rectTransform())
        s.rect = rt->rect();
    s.alignment = m_alignment;
    s.wrap = wrap;
    s.truncate = m_verticalOverflow == VerticalWrapMode::Truncate;
    s.lineSpacing = m_lineSpacing;
    return s;
}

const TextLayoutResult& TextGraphic::layout() const
{
    const RectTransform* rt = rectTransform();
    // Metrics count by address, so switching to another FontMetrics object rebuilds the layout
    // even when text and rectangle stand still.
    const LayoutKey key{visualVersion(), rt ? rt->rectVersion() : 0, &FontMetrics::Current()};
    if (!(key == m_layoutKey)) {
        m_layout = TextLayout::Build(runs(), Settings(m_horizontalOverflow == HorizontalWrapMode::Wrap), FontMetrics::Current());
        m_layoutKey = key;
    }
    return m_layout;
}

float TextGraphic::preferredWidth() const
{
    // The unwrapped width does not depend on the rectangle, so its version stays 0 here and a
    // resize keeps the cached value.
    const LayoutKey key{visualVersion(), 0, &FontMetrics::Current()};
    if (!(key == m_preferredKey)) {
        m_preferredWidth = TextLayout::Build(runs(), Settings(false), FontMetrics::Current()).width;
        m_preferredKey = key;
    }
    return m_preferredWidth;
}

// Truncated lines count too, because Build sums the heights before it drops any.
float TextGraphic::preferredHeight() const { return layout().height; }

} // namespace eng
