// The string table of theLocalizer and the shipped table "Text/Eng/Menu".
#include "text/theLocalizer.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "text/TagFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Pz::theLocalizer;

namespace {

// Used in two ways: each key must read as empty when no table could be loaded, and must be filled
// exactly once in the shipped table.
const char* const MB_KEYS[] = {"MB_YES",      "MB_NO",    "MB_OK",    "MB_CANCEL", "MB_QUIT",
                               "MB_CONTINUE", "MB_RETRY", "MB_LATER", "MB_RATE",   "MB_WATCH"};

// An asset folder of its own, with files written by the test.
class LocalizerTest : public ::testing::Test {
protected:
    // The dictionary switch is static and outlives a test, so it is set to true both here and in
    // TearDown; TheOtherTableKindBehavesTheSame turns it off.
    void SetUp() override
    {
        m_savedDir = eng::Resources::AssetDir();
        m_dir = std::filesystem::temp_directory_path() /
                ("vantrel_localizer_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir);
        eng::Resources::SetAssetDir(m_dir.string());
        eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
        theLocalizer::SetUseDictionary(true);
    }
    void TearDown() override
    {
        eng::Log::SetSink(nullptr);
        eng::Resources::SetAssetDir(m_savedDir);
        theLocalizer::SetUseDictionary(true);
        std::filesystem::remove_all(m_dir);
    }
    // The path is relative to the test's folder and includes the extension, while Add is given the
    // path without it; the tests load both .txt and .tag files this way. Missing parent folders
    // are created.
    void Write(const std::string& path, const std::string& text)
    {
        const std::filesystem::path full = m_dir / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }

    std::filesystem::path m_dir;
    std::string m_savedDir;
};

} // namespace

TEST_F(LocalizerTest, AddReadsTheOutermostLines)
{
    Write("Text/Eng/Menu.txt", "Menu\n{\n"
                               "  MB_OK OK\n"
                               "  MB_YES \"Yes please\"\n"
                               "  EMPTY\n"
                               "  TWO first second\n"
                               "  Nested\n  {\n    MB_NO \"inner\"\n  }\n"
                               "}\n");
    // A plain local object is enough for the table functions; it needs no scene or game object and
    // starts with an empty table.
    theLocalizer loc;
    EXPECT_TRUE(loc.Add("Text/Eng/Menu", false));
    EXPECT_EQ(loc.GetText("MB_OK"), "OK");
    EXPECT_EQ(loc.GetText("MB_YES"), "Yes please");
    EXPECT_EQ(loc.GetText("EMPTY"), "");
    // GetText gives an empty text for an absent key too, so only the count shows that a line
    // without an argument is stored.
    EXPECT_EQ(loc.m_dTags.count("EMPTY"), 1u);
    // Only the first argument becomes the text; "second" is dropped.
    EXPECT_EQ(loc.GetText("TWO"), "first");
    EXPECT_EQ(loc.GetText("MB_NO"), ""); // nested directories are not read
    EXPECT_EQ(loc.GetText("mb_ok"), ""); // keys compare with case
    // MB_OK, MB_YES, EMPTY and TWO make four; Nested is a directory, not a line, and adds nothing.
    EXPECT_EQ(loc.m_dTags.size(), 4u);
    EXPECT_TRUE(loc.m_tempList.empty());
}

TEST_F(LocalizerTest, AddCollects)
{
    Write("Strings.tag", "S\n{\n  A one\n  B \"two\"\n  A three\n}\n");
    theLocalizer loc;
    // With true, the lines go to m_tempList in file order and the lookup table stays untouched.
    // Repeated keys are kept, so A, B, A gives three entries, where the table would hold two.
    EXPECT_TRUE(loc.Add("Strings", true));
    EXPECT_TRUE(loc.m_dTags.empty());
    ASSERT_EQ(loc.m_tempList.size(), 3u);
    EXPECT_EQ(loc.m_tempList[0].m_tag, "A");
    EXPECT_EQ(loc.m_tempList[0].m_text, "one");
    EXPECT_EQ(loc.m_tempList[1].m_text, "two");
    EXPECT_EQ(loc.m_tempList[2].m_text, "three");
}

TEST_F(LocalizerTest, MissingInvalidOrEmptyTables)
{
    // One object goes through all three failures, so the checks at the end show that none of them
    // left an entry behind.
    theLocalizer loc;
    EXPECT_FALSE(loc.Add("Text/Eng/Menu", false)); // missing
    Write("Bad.txt", "not a header line\n{\n  MB_OK OK\n}\n");
    EXPECT_FALSE(loc.Add("Bad", false));
    Write("Empty.txt", "Menu\n{\n  Only\n  {\n    X 1\n  }\n}\n");
    EXPECT_FALSE(loc.Add("Empty", false)); // parses, but has no lines
    EXPECT_TRUE(loc.m_dTags.empty());
    for (const char* key : MB_KEYS)
        EXPECT_EQ(loc.GetText(key), "");
}

TEST_F(LocalizerTest, LaterLineWins)
{
    Write("T.txt", "T\n{\n  MB_OK first\n  MB_OK second\n}\n");
    theLocalizer loc;
    EXPECT_TRUE(loc.Add("T", false));
    EXPECT_EQ(loc.GetText("MB_OK"), "second");
    // AddText follows the same rule as Add: an existing key gets the new text.
    loc.AddText("MB_OK", "third");
    EXPECT_EQ(loc.GetText("MB_OK"), "third");
}

TEST_F(LocalizerTest, BackslashNBecomesALineBreak)
{
    // After C++ escaping, the KEEP line in the file has two backslashes before b, a backslash and
    // t, and one backslash just before the closing quote. That last quote still ends the argument,
    // because the tag parser does not treat a backslash as an escape.
    Write("T.txt", "T\n{\n  TWO_LINES \"first\\nsecond\"\n  KEEP \"a\\\\b \\t c\\\"\n}\n");
    theLocalizer loc;
    EXPECT_TRUE(loc.Add("T", false));
    EXPECT_EQ(loc.GetText("TWO_LINES"), "first\nsecond");
    EXPECT_EQ(loc.GetText("KEEP"), "a\\\\b \\t c\\"); // only backslash-n is replaced
    // Five characters go in: two backslash-n pairs and a lone backslash at the very end. Three
    // come out, since the last backslash has no n after it and stays.
    loc.AddText("X", "\\n\\n\\");
    EXPECT_EQ(loc.GetText("X"), "\n\n\\");
}

TEST_F(LocalizerTest, TheOtherTableKindBehavesTheSame)
{
    // Set before the object is used, so that both AddText calls and the lookups work on the same
    // kind of table.
    theLocalizer::SetUseDictionary(false);
    EXPECT_FALSE(theLocalizer::UseDictionary());
    theLocalizer loc;
    loc.AddText("K", "a\\nb");
    loc.AddText("K", "c\\nd");
    EXPECT_EQ(loc.GetText("K"), "c\nd");
    EXPECT_EQ(loc.GetText("missing"), "");
    // Shows which container was in use: with the dictionary off, texts live in m_hTags, and the
    // second K replaced the first there.
    EXPECT_TRUE(loc.m_dTags.empty());
    EXPECT_EQ(loc.m_hTags.size(), 1u);
}

TEST(MenuTable, ShippedTableHasEveryMessageBoxKey)
{
    eng::Resources::SetAssetDir(VANTREL_SOURCE_DIR "/assets");
    Pz::TagFile file;
    // AssetLoad returns true on failure, the opposite of Add below.
    ASSERT_FALSE(file.AssetLoad("Text/Eng/Menu")) << file.LastError();
    EXPECT_EQ(file.m_root.m_name, "Menu");
    // Add skips nested directories, so a text placed in one could never be looked up.
    EXPECT_TRUE(file.m_root.m_dirs.empty());

    theLocalizer loc;
    ASSERT_TRUE(loc.Add(theLocalizer::MENU_TABLE, false));
    for (const char* key : MB_KEYS) {
        EXPECT_FALSE(loc.GetText(key).empty()) << key;
        // Starting from the first line with this key, the search for another of the same name must
        // find none. A repeated key would load without complaint, the later line silently
        // replacing the earlier.
        EXPECT_EQ(file.m_root.GetNextTag(file.m_root.GetTag(key)), nullptr) << key << " appears twice";
    }
    EXPECT_EQ(loc.GetText("MB_OK"), "OK");
    EXPECT_EQ(loc.GetText("MB_YES"), "YES");
    EXPECT_EQ(loc.GetText("POPUP_ADS_NOT_AVAILABLE"), "ADS NOT AVAILABLE!");
    EXPECT_EQ(loc.GetText("ADS_THANKS_1"), "Thank you SOOOO much.");
    // Every entry has exactly one argument: a text, not a stray word.
    for (const auto& line : file.m_root.m_lines)
        EXPECT_EQ(line->ArgCount(), 1) << line->m_name;
}
