// The font atlas: metrics from the real font, glyph fields baked on demand, and what a
// missing or broken font file gives.
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/ui/draw/FontAtlas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace eng;

namespace {

class FontAtlasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings::Clear();
        std::string error;
        if (!m_font.Load(FontAtlas::ConfiguredPaths(), error))
            GTEST_SKIP() << "no font on this machine: " << error;
    }
    void TearDown() override { Settings::Clear(); }
    FontAtlas m_font;
};

TEST_F(FontAtlasTest, MetricsComeFromTheFontWithKerning)
{
    const float a = m_font.Advance({}, "A", 40.0f, false);
    const float v = m_font.Advance({}, "V", 40.0f, false);
    EXPECT_GT(a, 10.0f);
    // A kerned pair is narrower than its glyphs apart.
    EXPECT_LT(m_font.Kerning('A', 'V'), 0.0f);
    EXPECT_NEAR(m_font.Advance({}, "AV", 40.0f, false), a + v + m_font.Kerning('A', 'V') * 40.0f, 1e-3f);
    // Proportional, linear in the size, wider in bold.
    EXPECT_LT(m_font.Advance({}, "i", 40.0f, false), m_font.Advance({}, "W", 40.0f, false));
    EXPECT_NEAR(m_font.Advance({}, "Play", 80.0f, false), 2.0f * m_font.Advance({}, "Play", 40.0f, false), 1e-3f);
    EXPECT_NEAR(m_font.Advance({}, "Play", 40.0f, true) - m_font.Advance({}, "Play", 40.0f, false),
                4 * FontAtlas::BOLD_EXTRA * 40.0f, 1e-3f);
    // Lines: taller than the ascent, both in proportion to the size.
    EXPECT_GT(m_font.LineHeight({}, 40.0f), m_font.Ascent({}, 40.0f));
    EXPECT_GT(m_font.Ascent({}, 40.0f), 0.6f * 40.0f);
    EXPECT_NEAR(m_font.LineHeight({}, 80.0f), 2.0f * m_font.LineHeight({}, 40.0f), 1e-3f);
    // Two-byte code points count once: "é" is one glyph, not two.
    EXPECT_NEAR(m_font.Advance({}, "\xC3\xA9", 40.0f, false), m_font.Advance({}, "e", 40.0f, false), 3.0f);
}

TEST_F(FontAtlasTest, GlyphsAreDistanceFieldsBakedOnDemand)
{
    const FontGlyph* o = m_font.Glyph('O');
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->baked);
    EXPECT_GT(o->size.x, 2 * FontAtlas::PADDING);
    // Outside at the field's border, inside on the ring's stroke.
    const auto at = [&](int x, int y) {
        return m_font.pixels()[static_cast<size_t>(o->texel.y + y) * static_cast<size_t>(m_font.width()) +
                               static_cast<size_t>(o->texel.x + x)];
    };
    EXPECT_LT(at(0, 0), FontAtlas::ON_EDGE);
    int inside = 0;
    for (int x = 0; x < o->size.x; ++x)
        inside = std::max<int>(inside, at(x, o->size.y / 2));
    EXPECT_GT(inside, FontAtlas::ON_EDGE);

    EXPECT_FALSE(m_font.Glyph(' ')->baked); // nothing to draw
    EXPECT_GT(m_font.Glyph(' ')->advance, 0.0f);

    // Beyond Latin-1: baked the first time it is asked for.
    const uint32_t before = m_font.version();
    const FontGlyph* arrow = m_font.Glyph(0x2192);
    ASSERT_NE(arrow, nullptr);
    const uint32_t after = m_font.version();
    EXPECT_GT(after, before);
    EXPECT_EQ(m_font.Glyph(0x2192), arrow);
    EXPECT_EQ(m_font.version(), after); // once only
}

TEST(FontAtlasFiles, MissingOrBrokenFontsAreNamedAndMeasuredByTheStandIn)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantrel-font-test";
    std::filesystem::create_directories(dir);
    const std::string missing = (dir / "missing.ttf").string();
    const std::string broken = (dir / "broken.ttf").string();
    std::ofstream(broken) << "not a font at all";

    FontAtlas font;
    std::string error;
    EXPECT_FALSE(font.Load({missing, broken}, error));
    EXPECT_NE(error.find(missing + "\": cannot be read"), std::string::npos) << error;
    EXPECT_NE(error.find(broken + "\": not a TrueType font"), std::string::npos) << error;
    EXPECT_FALSE(font.loaded());
    EXPECT_EQ(font.Glyph('A'), nullptr);
    EXPECT_FLOAT_EQ(font.Advance({}, "abcd", 10.0f, false), MonospaceFontMetrics().Advance({}, "abcd", 10.0f, false));
    EXPECT_FALSE(font.Load({}, error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

TEST(FontAtlasFiles, SettingListsFontsInOrder)
{
    Settings::Clear();
    Settings::Set("ui.font", " first.ttf ;second.ttf;; ");
    EXPECT_EQ(FontAtlas::ConfiguredPaths(), (std::vector<std::string>{"first.ttf", "second.ttf"}));
    Settings::Clear();
    EXPECT_EQ(FontAtlas::ConfiguredPaths().size(), 2u); // the built-in defaults
}

TEST(FontAtlasUtf8, DecodesAndReplacesBadBytes)
{
    const std::string s = "a\xC3\xA9\xE2\x86\x92\xF0\x9F\x92\x8E\xFF\xC3";
    std::vector<uint32_t> cps;
    for (size_t i = 0; i < s.size();)
        cps.push_back(FontAtlas::NextCodepoint(s, i));
    EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xE9, 0x2192, 0x1F48E, 0xFFFD, 0xFFFD}));
}

} // namespace
