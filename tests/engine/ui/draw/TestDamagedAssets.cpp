// Damaged copies of the drawing assets (sprite files, fonts, images): each is refused
// with a message naming it, or used safely; none crashes.
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/ui/draw/FontAtlas.h"
#include "engine/ui/draw/FontCheck.h"
#include "engine/ui/draw/SpriteFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <string>

using namespace eng;
using ::testing::HasSubstr;

namespace {

std::string Nested(int depth)
{
    std::string s = R"({"sprites": [{"name": "a", "size": [4, 4], "layers": [)";
    for (int i = 0; i < depth; ++i)
        s += R"({"shape": "union", "shapes": [)";
    return s;
}

std::optional<std::string> SystemFont(std::string& path)
{
    Settings::Clear();
    for (const std::string& p : FontAtlas::ConfiguredPaths())
        if (auto bytes = ReadFile(p)) {
            path = p;
            return bytes;
        }
    return std::nullopt;
}

} // namespace

TEST(DamagedSpriteFiles, AreRefusedWithTheFileAndThePlace)
{
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"too big for a double", R"({"sprites": [{"name": "a", "size": [1e400, 4]}]})", "line 1, column 41: a number out of range"},
        {"too big for a float", R"({"sprites": [{"name": "a", "size": [4e38, 4]}]})", "a number out of range"},
        {"a huge sprite", R"({"sprites": [{"name": "a", "size": [1e30, 1e30]}]})", "\"size\" must be whole pixels"},
        {"nested 20000 deep", Nested(20000), "nested deeper than 128 levels"},
        {"cut short", R"({"sprites": [{"name": "a", "size": [4, )", "unexpected end of input"},
        {"empty", "", "unexpected end of input"},
    };
    for (const auto& c : cases) {
        const SpriteFile::Result r = SpriteFile::Parse(c.text, "Sprites/bad.json");
        ASSERT_EQ(r.errors.size(), 1u) << c.name;
        EXPECT_THAT(r.errors[0], HasSubstr("Sprites/bad.json: ")) << c.name;
        EXPECT_THAT(r.errors[0], HasSubstr(c.says)) << c.name;
        EXPECT_TRUE(r.sprites.empty()) << c.name;
    }
}

TEST(DamagedFonts, CutOrSpoiledFontsAreRefusedOrDrawnSafely)
{
    std::string path;
    const std::optional<std::string> font = SystemFont(path);
    if (!font)
        GTEST_SKIP() << "no font on this machine";
    ASSERT_TRUE(CheckTrueType(*font).ok) << CheckTrueType(*font).error;

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vantrel-damaged-font-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string copy = (dir / "font.ttf").string();
    const auto tryLoad = [&](const std::string& bytes, const std::string& what) {
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
        FontAtlas atlas;
        std::string error;
        if (!atlas.Load({copy}, error)) {
            EXPECT_THAT(error, HasSubstr(copy + "\": ")) << what;
            return false;
        }
        for (uint32_t c : {0x41u, 0x67u, 0x4Fu, 0x3Fu, 0xE9u, 0x2192u})
            atlas.Glyph(c);
        atlas.Kerning('A', 'V');
        return true;
    };
    // Cut anywhere: from nothing to one byte short.
    int refused = 0;
    const size_t size = font->size();
    for (size_t cut : {size_t{0}, size_t{4}, size_t{11}, size_t{12}, size_t{100}, size_t{400}, size / 8, size / 4,
                       size / 3, size / 2, size * 3 / 4, size - 100, size - 1})
        refused += tryLoad(font->substr(0, cut), "cut at " + std::to_string(cut)) ? 0 : 1;
    EXPECT_GE(refused, 10) << "a cut font is almost always refused before use";
    std::string error;
    EXPECT_FALSE(tryLoad(font->substr(0, 11), "cut"));
    // Spoiled bytes in the table directory and the first tables.
    uint32_t seed = 12345;
    for (int i = 0; i < 200; ++i) {
        std::string bytes = *font;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1664525u + 1013904223u;
            bytes[(seed >> 8) % std::min<size_t>(bytes.size(), 4096)] = static_cast<char>(seed >> 24);
        }
        tryLoad(bytes, "spoiled " + std::to_string(i));
    }
    std::filesystem::remove_all(dir);
}

TEST(DamagedFonts, TheCheckNamesWhatIsWrong)
{
    EXPECT_EQ(CheckTrueType("").error, "cut short: 0 bytes, not even a table directory");
    EXPECT_EQ(CheckTrueType(std::string("OTTO\0\0\0\0\0\0\0\0", 12)).error, "an outline font without TrueType glyphs");
    EXPECT_EQ(CheckTrueType(std::string("\0\1\0\0\0\x09\0\0\0\0\0\0", 12)).error, "cut short: the table directory lists 9 tables");
    EXPECT_EQ(CheckTrueType(std::string("\0\1\0\0\0\0\0\0\0\0\0\0", 12)).error, "no \"cmap\" table");
}
