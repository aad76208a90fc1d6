// Line-level steps of the tag format: character classes, lines, cleaning,
// tokens and the '{' look-ahead.
#include "text/TagNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Pz::TagBuffer;
using Pz::TagNode;

namespace {
std::vector<std::string> Tokens(std::string_view line) { return TagNode::TokenizeLine(line); }
using V = std::vector<std::string>;
} // namespace

TEST(TagGrammar, WhiteSpaceIsCodes0To30And32)
{
    for (int c = 0; c <= 30; ++c)
        EXPECT_TRUE(TagNode::IsWhiteSpace(static_cast<char>(c))) << c;
    EXPECT_FALSE(TagNode::IsWhiteSpace(static_cast<char>(31)));
    EXPECT_TRUE(TagNode::IsWhiteSpace(' '));
    EXPECT_FALSE(TagNode::IsWhiteSpace('!'));
    // Bytes of UTF-8 sequences (a no-break space is C2 A0) are never white space.
    EXPECT_FALSE(TagNode::IsWhiteSpace('\xC2'));
    EXPECT_FALSE(TagNode::IsWhiteSpace('\xA0'));
}

TEST(TagGrammar, TagNamesAndNumberCharacters)
{
    EXPECT_TRUE(TagNode::IsValidTagName("MB_OK"));
    EXPECT_TRUE(TagNode::IsValidTagName("a-b_9"));
    EXPECT_FALSE(TagNode::IsValidTagName(""));
    EXPECT_FALSE(TagNode::IsValidTagName("a.b"));
    EXPECT_FALSE(TagNode::IsValidTagName("{"));
    EXPECT_FALSE(TagNode::IsValidTagName("caf\xC3\xA9"));
    for (char c : std::string("0123456789-.Eef"))
        EXPECT_TRUE(TagNode::IsFloatChar(c)) << c;
    for (char c : std::string("+, ]dF"))
        EXPECT_FALSE(TagNode::IsFloatChar(c)) << c;
}

TEST(TagGrammar, GetLineTakesARunOfBreaksAsOne)
{
    TagBuffer b("one\r\n\r\n\ntwo\rthree\n");
    EXPECT_EQ(TagNode::GetLine(b), "one");
    EXPECT_EQ(b.Rest(), "two\rthree\n");
    EXPECT_EQ(TagNode::GetLine(b), "two");
    EXPECT_EQ(TagNode::GetLine(b), "three");
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(TagNode::GetLine(b), "");
}

TEST(TagGrammar, NulEndsTheLineAndTheText)
{
    const std::string text("ab\0cd\nef", 8);
    TagBuffer b(text);
    EXPECT_EQ(TagNode::GetLine(b), "ab");
    EXPECT_TRUE(b.Empty());
}

TEST(TagGrammar, BufferPutBack)
{
    TagBuffer b("abc\ndef");
    EXPECT_EQ(TagNode::GetLine(b), "abc");
    b.PutBack(4);
    EXPECT_EQ(b.Position(), 0u);
    b.PutBack(10); // never before the start
    EXPECT_EQ(b.Position(), 0u);
    b.Consume(100); // never past the end
    EXPECT_TRUE(b.Empty());
}

TEST(TagGrammar, CleanStringDropsSpaceAndComments)
{
    EXPECT_EQ(TagNode::CleanString("  \t KEY value  \t"), "KEY value");
    EXPECT_EQ(TagNode::CleanString("KEY a#b"), "KEY a");
    EXPECT_EQ(TagNode::CleanString("KEY value // note"), "KEY value");
    EXPECT_EQ(TagNode::CleanString("KEY \"a b # c\" # comment"), "KEY \"a b # c\"");
    EXPECT_EQ(TagNode::CleanString("KEY \"a // b\""), "KEY \"a // b\"");
    EXPECT_EQ(TagNode::CleanString("KEY 'a # b'"), "KEY 'a"); // single quotes do not protect
    EXPECT_EQ(TagNode::CleanString("KEY a/"), "KEY a/");     // a lone final '/' is ordinary
    EXPECT_EQ(TagNode::CleanString("KEY a/b"), "KEY a/b");
    EXPECT_EQ(TagNode::CleanString("// all comment"), "");
    EXPECT_EQ(TagNode::CleanString("   "), "");
    EXPECT_EQ(TagNode::CleanString("\"open # not a comment"), "\"open # not a comment");
    EXPECT_EQ(TagNode::CleanString("KEY \"x\" \"y\" # z"), "KEY \"x\" \"y\"");
    EXPECT_EQ(TagNode::CleanString(std::string("KEY\x1F")), "KEY\x1F"); // code 31 is not white space
}

TEST(TagGrammar, TokensOfEachKind)
{
    EXPECT_EQ(Tokens("KEY \"a b # c\""), (V{"KEY", "a b # c"}));
    EXPECT_EQ(Tokens("TITLE 'Play now'"), (V{"TITLE", "Play now"}));
    EXPECT_EQ(Tokens("Pos (1.5, 2, -3)"), (V{"Pos", "(1.5, 2, -3)"}));
    EXPECT_EQ(Tokens("Back [0.1 0.1 0.1 1]"), (V{"Back", "[0.1 0.1 0.1 1]"}));
    EXPECT_EQ(Tokens("a\tb   c"), (V{"a", "b", "c"}));
    EXPECT_EQ(Tokens("   "), V{});
    EXPECT_EQ(Tokens(""), V{});
}

TEST(TagGrammar, TokenEdgeCases)
{
    EXPECT_EQ(Tokens("K \"\""), (V{"K", ""}));            // an empty token
    EXPECT_EQ(Tokens("K \"a\"b"), (V{"K", "a", "b"}));     // no space needed after a quote
    EXPECT_EQ(Tokens("K (1 2)[3]x"), (V{"K", "(1 2)", "[3]", "x"}));
    EXPECT_EQ(Tokens("K a\"b\"c"), (V{"K", "a\"b\"c"}));   // quotes inside a word are ordinary
    EXPECT_EQ(Tokens("K a(b c)"), (V{"K", "a(b", "c)"}));
    EXPECT_EQ(Tokens("K ([1) 2]"), (V{"K", "([1)", "2]"})); // brackets do not nest
    EXPECT_EQ(Tokens("K (1 ] 2"), (V{"K", "(1 ] 2"}));     // '(' waits for ')' only
    EXPECT_EQ(Tokens("K [1 2"), (V{"K", "[1 2"}));         // unclosed: to the end of the line
    EXPECT_EQ(Tokens("K 'it\"s'"), (V{"K", "it\"s"}));
}

TEST(TagGrammar, UnclosedQuoteKeepsTheLastCharacter)
{
    // The Part leaves the line's last character to the implementer: we keep it.
    EXPECT_EQ(Tokens("K \"abc"), (V{"K", "abc"}));
    EXPECT_EQ(Tokens("K 'abc"), (V{"K", "abc"}));
    EXPECT_EQ(Tokens("K \""), (V{"K", ""}));
    // Keeping it means a multi-byte UTF-8 character at the end stays whole.
    EXPECT_EQ(Tokens("K \"caf\xC3\xA9"), (V{"K", "caf\xC3\xA9"}));
}

TEST(TagGrammar, FindBeginBracketLooksPastWhiteSpaceOnly)
{
    EXPECT_TRUE(TagNode::FindBeginBracket(TagBuffer("  \n\t\r\n{ x")));
    EXPECT_FALSE(TagNode::FindBeginBracket(TagBuffer("  // c\n{")));
    EXPECT_FALSE(TagNode::FindBeginBracket(TagBuffer(" x {")));
    EXPECT_FALSE(TagNode::FindBeginBracket(TagBuffer("   \n ")));
    EXPECT_FALSE(TagNode::FindBeginBracket(TagBuffer("")));
}

TEST(TagGrammar, EqualsIgnoreCase)
{
    EXPECT_TRUE(TagNode::EqualsIgnoreCase("Colors", "cOLORS"));
    EXPECT_FALSE(TagNode::EqualsIgnoreCase("Color", "Colors"));
    EXPECT_TRUE(TagNode::EqualsIgnoreCase("", ""));
    EXPECT_FALSE(TagNode::EqualsIgnoreCase("[", "{")); // '[' + 32 is '{': only letters fold
}
