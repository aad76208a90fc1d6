/*
 * Checks the path from label text to placed text. RichTextParser::Parse turns a tagged string and
 * a base style into runs, and TextLayout::Build breaks those runs into lines and gives them
 * positions inside a rectangle. The parser tests compare runs through the short notation of
 * Describe, the layout tests compare numbers worked out from monospace metrics, and one test in
 * between goes through the RichText and Text components on a canvas.
 */
#include "UITestSupport.h"

#include "engine/ui/RichText.h"
#include "engine/ui/RichTextParser.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

using namespace eng;
using namespace uitest;

namespace {

using Kind = TextRun::Kind;

// A compact picture of runs: text as is, sprites as {N}, breaks as |, with a size and
// style marker when they differ from the base.
std::string Describe(const std::vector<TextRun>& runs, const TextStyle& base)
{
    // Size and colour are marked only where they differ from the base, but bold and italic are
    // marked whenever they are set. A base style that is itself bold would therefore put a b on
    // its plain runs too.
    std::string out;
    for (const TextRun& r : runs) {
        if (!out.empty())
            out += " ";
        // A break carries no text or style worth showing, so the style markers are skipped for it.
        if (r.kind == Kind::LineBreak) {
            out += "|";
            continue;
        }
        out += r.kind == Kind::Sprite ? "{" + std::to_string(r.sprite) + "}" : "'" + r.text + "'";
        // The size is rounded to a whole number: 90% of 40 shows as @36, and a size of 36.4 would
        // show the same.
        if (r.style.size != base.size)
            out += "@" + std::to_string(static_cast<int>(std::lround(r.style.size)));
        if (r.style.bold)
            out += "b";
        if (r.style.italic)
            out += "i";
        if (r.style.color != base.color)
            out += "c";
    }
    return out;
}

TEST(RichTextParser, TagsBecomeStyledRuns)
{
    TextStyle base;
    // The sizes in the table follow from this 40. 90% gives 36, +10 gives 50 and 50% gives 20.
    // Percentages count from the base and not from the enclosing tag: 200% inside 50% is 80, where
    // nesting would give 40.
    base.size = 40.0f;
    const struct {
        const char* source;
        const char* runs;
    } cases[] = {
        {"plain", "'plain'"},
        {"<sprite=0><size=90%>1000</size>", "{0} '1000'@36"},
        {"a<b>bold</b>c", "'a' 'bold'b 'c'"},
        {"<i>x</i><B>y</B>", "'x'i 'y'b"},
        {"<color=#FF0000>red</color>x", "'red'c 'x'"},
        {"<color=\"yellow\">y</color>", "'y'c"},
        {"<size=20>s</size><size=+10>t</size><size=50%>u</size>", "'s'@20 't'@50 'u'@20"},
        {"one\ntwo<br>three", "'one' | 'two' | 'three'"},
        {"a\r\nb", "'a' | 'b'"},
        {"<sprite index=3>", "{3}"},
        // Unknown tags and bad values stay as text.
        {"<foo>bar</foo>", "'<foo>bar</foo>'"},
        {"<size=big>x", "'<size=big>x'"},
        {"<color=#GG0000>x", "'<color=#GG0000>x'"},
        {"<sprite=-1>", "'<sprite=-1>'"},
        {"1 < 2 and 3 > 2", "'1 < 2 and 3 > 2'"},
        {"a < <b>b</b>", "'a < ' 'b'b"},
        {"<", "'<'"},
        // Unclosed tags run to the end; stray closing tags are dropped.
        {"<b>open", "'open'b"},
        {"</b>x</size></color>", "'x'"},
        {"<size=50%><size=200%>x</size>y", "'x'@80 'y'@20"},
    };
    // The same base goes to the parser and to Describe, so a run without markers is one that kept
    // the label's style.
    for (const auto& c : cases)
        EXPECT_EQ(Describe(RichTextParser::Parse(c.source, base), base), c.runs) << c.source;

    // With rich text off the tags stay as characters, yet the newline still splits the text into
    // runs.
    RichTextParser::Options plain;
    plain.richText = false;
    EXPECT_EQ(Describe(RichTextParser::Parse("<b>x</b>\ny", base, plain), base), "'<b>x</b>' | 'y'");
    // Stripping drops the sprite along with the tags, while the space between the two tagged parts
    // stays.
    EXPECT_EQ(RichTextParser::StripTags("<sprite=0><size=90%>12</size> <b>gems</b>"), "12 gems");
}

TEST(RichTextParser, ColoursKeepTheLabelAlphaUnlessTheyGiveOne)
{
    TextStyle base;
    // The half alpha differs from the opaque default of a colour tag, so it shows whether a tag
    // replaced it.
    base.color = {1, 1, 1, 0.5f};
    auto runs = RichTextParser::Parse("<color=#00FF00>a</color><color=#0000FF80>b</color><color=#F00>c</color>", base);
    // Stops the test here on a wrong count, since the lines below index the runs.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].style.color, glm::vec4(0, 1, 0, 0.5f));
    // The last two of the eight digits are the alpha: hex 80 is 128, so 128/255 or about 0.502
    // replaces the label's 0.5. The three-digit #F00 below doubles its digits to FF0000 and, like
    // the six-digit form, leaves the alpha alone.
    EXPECT_NEAR(runs[1].style.color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(runs[2].style.color, glm::vec4(1, 0, 0, 0.5f));
}

TEST_F(UITest, LabelsParseTheirTextAndOnlyRichTextHasSprites)
{
    Canvas* canvas = MakeCanvas("Canvas");
    auto* rich = MakeRect("Rich", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100})
                     ->gameObject().AddComponent<RichText>();
    auto* legacy = MakeRect("Legacy", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100})
                       ->gameObject().AddComponent<Text>();
    // With a base of 40 the sprite is 40 wide and the digits, at 90%, are 36 high and 18 wide. The
    // preferred width checked at the end is therefore 40 + 3 * 18 = 94.
    rich->SetFontSize(40.0f);
    rich->SetText("<sprite=0><size=90%>100</size>");
    ASSERT_EQ(rich->runs().size(), 2u);
    EXPECT_EQ(rich->runs()[0].kind, Kind::Sprite);
    legacy->SetText("<sprite=0><b>x</b>");
    // Text leaves the sprite tag as characters but still obeys the bold tag, which gives one
    // literal run and one bold run.
    ASSERT_EQ(legacy->runs().size(), 2u);
    EXPECT_EQ(legacy->runs()[0].text, "<sprite=0>");
    EXPECT_TRUE(legacy->runs()[1].style.bold);

    // A new colour reaches the runs (the label's base style).
    legacy->SetColor({1, 0, 0, 1});
    EXPECT_EQ(legacy->runs()[1].style.color, glm::vec4(1, 0, 0, 1));

    // Monospace metrics: 0.5 em per character, sprites 1 em.
    EXPECT_FLOAT_EQ(rich->preferredWidth(), 40.0f + 3 * 0.5f * 36.0f);
}

TEST(TextLayout, WrapsAtSpacesAndAligns)
{
    const MonospaceFontMetrics metrics;
    TextStyle base;
    base.size = 10.0f; // 5 units per character, 12 per line
    TextLayoutSettings s;
    // At 5 units per character 52 holds ten characters, 50 units. "hello big" takes 45, and adding
    // " world" would make 75, so the line breaks before "world".
    s.rect = Rect(0, 0, 52, 100); // ten characters and a bit
    s.alignment = TextAnchor::UpperLeft;
    auto layout = TextLayout::Build(RichTextParser::Parse("hello big world", base), s, metrics);
    ASSERT_EQ(layout.lines.size(), 2u);
    ASSERT_EQ(layout.runs.size(), 2u);
    EXPECT_EQ(layout.runs[0].text, "hello big");
    EXPECT_EQ(layout.runs[1].text, "world");
    // Nine characters at 5 units: the space at which the line was broken is not counted in the
    // width and is not in the run's text.
    EXPECT_FLOAT_EQ(layout.lines[0].width, 45.0f);
    // Y grows upwards and a position is the baseline. The first line starts at the top, 100, and
    // its baseline lies at 92; the second is one line height of 12 lower, at 80.
    EXPECT_FLOAT_EQ(layout.runs[0].position.y, 100.0f - 8.0f) << "baseline one ascent below the top";
    EXPECT_FLOAT_EQ(layout.runs[1].position.y, 100.0f - 12.0f - 8.0f);
    EXPECT_FLOAT_EQ(layout.height, 24.0f);

    // A word longer than the line stands alone; styled parts of one word stay together.
    layout = TextLayout::Build(RichTextParser::Parse("a abcdefghijklm <b>bo</b>ld", base), s, metrics);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.runs[1].text, "abcdefghijklm");
    EXPECT_EQ(layout.runs[1].line, 1);
    EXPECT_EQ(layout.runs[2].line, 2);
    EXPECT_EQ(layout.runs[3].line, 2);

    // Centred and right-aligned lines, middle of the rectangle.
    s.alignment = TextAnchor::MiddleCenter;
    layout = TextLayout::Build(RichTextParser::Parse("abcd\nab", base), s, metrics);
    ASSERT_EQ(layout.runs.size(), 2u);
    // "abcd" is 20 wide and "ab" is 10, so half of each is taken from the centre at 26: x is 16
    // and 21. The two lines make a block 24 high centred on 50, whose top is 62 and whose first
    // baseline is 54.
    EXPECT_FLOAT_EQ(layout.runs[0].position.x, 26.0f - 10.0f);
    EXPECT_FLOAT_EQ(layout.runs[1].position.x, 26.0f - 5.0f);
    EXPECT_FLOAT_EQ(layout.runs[0].position.y, 50.0f + 12.0f - 8.0f);
    s.alignment = TextAnchor::LowerRight;
    layout = TextLayout::Build(RichTextParser::Parse("abcd", base), s, metrics);
    // The right edge minus the width gives 32. The single line rests on the bottom of the
    // rectangle, so its top is at 12 and its baseline at 4.
    EXPECT_FLOAT_EQ(layout.runs[0].position.x, 52.0f - 20.0f);
    EXPECT_FLOAT_EQ(layout.runs[0].position.y, 12.0f - 8.0f);

    // Truncation drops lines that do not fit; the measured height still counts them.
    s.alignment = TextAnchor::UpperLeft;
    // A height of 30 has room for two lines of 12. The other two get no runs, but the height stays
    // 4 * 12 = 48.
    s.rect = Rect(0, 0, 100, 30);
    s.truncate = true;
    layout = TextLayout::Build(RichTextParser::Parse("1\n2\n3\n4", base), s, metrics);
    EXPECT_EQ(layout.runs.size(), 2u);
    EXPECT_FLOAT_EQ(layout.height, 48.0f);
}

TEST(TextLayout, EmptyAndBreakOnlyTexts)
{
    const MonospaceFontMetrics metrics;
    TextStyle base;
    base.size = 10.0f;
    TextLayoutSettings s;
    s.rect = Rect(0, 0, 100, 100);
    auto layout = TextLayout::Build(RichTextParser::Parse("", base), s, metrics);
    // An empty string gives no line at all, so its height is 0 and not one line.
    EXPECT_TRUE(layout.runs.empty());
    EXPECT_FLOAT_EQ(layout.height, 0.0f);
    layout = TextLayout::Build(RichTextParser::Parse("\n\n", base), s, metrics);
    // Two breaks separate three empty lines, 3 * 12 = 36 high. The breaks themselves do not appear
    // among the laid out runs.
    EXPECT_EQ(layout.lines.size(), 3u);
    EXPECT_FLOAT_EQ(layout.height, 36.0f);
    EXPECT_TRUE(layout.runs.empty());
}

} // namespace
