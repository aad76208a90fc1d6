// The tree, the parser and the lookups of the tag format.
#include "text/TagFile.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using Pz::TagDir;
using Pz::TagFile;
using Pz::TagLine;
using Pz::TagNode;

namespace {

// The first line is the header on purpose, since a blank line before it fails the load. The root
// gets two tag lines and one nested directory, counts that later tests rely on.
constexpr const char* EXAMPLE = "Root\n"
                                "{\n"
                                "    TITLE 'Play now'     // a tag line with one argument\n"
                                "    Pos (1.5, 2, -3)\n"
                                "    Colors dark\n"
                                "    {\n"
                                "        Back [0.1 0.1 0.1 1]\n"
                                "    }\n"
                                "}\n";

// Parses and expects success (the load's flag is an ERROR flag).
void Parse(TagFile& f, std::string_view text)
{
    // LoadFromData returns true on failure, hence ASSERT_FALSE. A fatal assertion leaves just this
    // helper, so the calling test carries on with whatever the tree holds.
    ASSERT_FALSE(f.LoadFromData(text)) << f.LastError() << "\n" << text;
}

// A null line gives an empty string, so lookups can be passed in unchecked and a missing tag shows
// up as a failed comparison instead of a crash.
std::string Arg(const TagLine* line, int i)
{
    std::string s;
    if (line)
        line->GetArgString(i, s);
    return s;
}

// m_nodes holds lines and directories together in text order, while m_lines and m_dirs hold one
// kind each. Comparing these names therefore also checks how the two kinds interleave.
std::vector<std::string> NodeNames(const TagDir& dir)
{
    std::vector<std::string> names;
    for (const TagNode* n : dir.m_nodes)
        names.push_back(n->m_name);
    return names;
}

// Collects log output in m_log, so failures that a test provokes can be searched for their
// message.
class QuietLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::Log::SetSink([this](eng::LogLevel, std::string_view line) { m_log += std::string(line) + "\n"; });
    }
    // The sink captures this fixture's pointer, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override { eng::Log::SetSink(nullptr); }
    std::string m_log;
};

using TagFileTest = QuietLog;

} // namespace

TEST_F(TagFileTest, ConstructorMakesAnEmptyRootNamedTagFile)
{
    TagFile f;
    EXPECT_EQ(f.m_root.m_name, "TagFile");
    EXPECT_EQ(f.m_root.m_type, TagNode::TagNodeType::TYPE_TAGDIR);
    EXPECT_TRUE(f.m_root.m_nodes.empty());
    EXPECT_EQ(f.m_root.m_parent, nullptr);
    EXPECT_EQ(f.m_name, "");
}

TEST_F(TagFileTest, ParsesThePartsExample)
{
    TagFile f;
    Parse(f, EXAMPLE);
    const TagDir& root = f.m_root;
    EXPECT_EQ(root.m_name, "Root");
    EXPECT_FALSE(root.m_attribute.has_value());
    ASSERT_EQ(root.m_lines.size(), 2u);
    ASSERT_EQ(root.m_dirs.size(), 1u);
    // Colors is kept in m_dirs but still takes its place after the two lines here.
    EXPECT_EQ(NodeNames(root), (std::vector<std::string>{"TITLE", "Pos", "Colors"}));

    EXPECT_EQ(root.m_lines[0]->m_name, "TITLE");
    EXPECT_EQ(root.m_lines[0]->m_tags, std::vector<std::string>{"Play now"});
    // A bracketed group is one argument with its brackets, commas and spaces kept, whereas the
    // quotes around 'Play now' are dropped.
    EXPECT_EQ(root.m_lines[1]->m_tags, std::vector<std::string>{"(1.5, 2, -3)"});
    EXPECT_EQ(root.m_lines[0]->m_parent, &root);

    const TagDir& colors = *root.m_dirs[0];
    EXPECT_EQ(colors.m_name, "Colors");
    EXPECT_EQ(colors.m_attribute, "dark");
    EXPECT_EQ(colors.m_parent, &root);
    ASSERT_EQ(colors.m_lines.size(), 1u);
    EXPECT_EQ(colors.m_lines[0]->m_name, "Back");
    EXPECT_EQ(colors.m_lines[0]->m_tags, std::vector<std::string>{"[0.1 0.1 0.1 1]"});
    EXPECT_EQ(colors.m_lines[0]->m_parent, &colors);
    EXPECT_EQ(colors.m_lines[0]->m_type, TagNode::TagNodeType::TYPE_TAGLINE);
}

TEST_F(TagFileTest, BlankFirstLineFailsAndParsesWithoutIt)
{
    TagFile f;
    EXPECT_TRUE(f.LoadFromData(std::string("\n") + EXAMPLE));
    EXPECT_TRUE(f.LoadFromData(std::string("   \n") + EXAMPLE)); // gives no tokens
    EXPECT_FALSE(f.LastError().empty());
    // The same object is loaded again after two failures: a successful load also clears the error
    // text.
    Parse(f, EXAMPLE);
    EXPECT_EQ(f.LastError(), "");
}

TEST_F(TagFileTest, HeaderFailures)
{
    TagFile f;
    EXPECT_TRUE(f.LoadFromData(""));
    EXPECT_TRUE(f.LoadFromData("// comment\nRoot\n{\n}\n"));   // first line only a comment
    EXPECT_TRUE(f.LoadFromData("# comment\nRoot\n{\n}\n"));
    EXPECT_TRUE(f.LoadFromData("Root a b\n{\n}\n"));           // three tokens
    EXPECT_TRUE(f.LoadFromData("Ro.ot\n{\n}\n"));              // not a tag name
    EXPECT_TRUE(f.LoadFromData("Root\n"));                     // no '{'
    EXPECT_TRUE(f.LoadFromData("Root\n\n   \n// c\n"));        // no '{' before the end
    EXPECT_TRUE(f.LoadFromData("Root\nKEY 1\n{\n}\n"));        // something else before '{'
    // The header line is tokenised as it stands: a comment on it counts as tokens.
    EXPECT_TRUE(f.LoadFromData("Root // the root\n{\n}\n"));
    // Text loaded from memory is reported as "(data)", with lines counted from 1. m_log gathers
    // the messages of each load in this test, so more than one of the cases above can supply this
    // one.
    EXPECT_NE(m_log.find("TagFile: (data): line 1: a header must have one or two tokens"), std::string::npos) << m_log;
}

TEST_F(TagFileTest, QuotedHeaderNameIsValidWhenItsTextIs)
{
    // The quotes are removed by the tokeniser, so the name is Root.
    TagFile f;
    // The quoted attribute with a space in it is a single token, so the header has two tokens and
    // stays within the limit.
    EXPECT_FALSE(f.LoadFromData("'Root' \"attr x\"\n{\n}\n"));
    EXPECT_EQ(f.m_root.m_name, "Root");
    EXPECT_EQ(f.m_root.m_attribute, "attr x");
}

TEST_F(TagFileTest, HeaderVariantsThatParse)
{
    TagFile f;
    // Three allowances at once: blank lines may stand between header and brace, text after the
    // brace on its line is dropped, and the closing brace may be absent.
    Parse(f, "  Root  attr  \n\n   \n  { ignored text\n KEY 1\n");
    EXPECT_EQ(f.m_root.m_name, "Root");
    EXPECT_EQ(f.m_root.m_attribute, "attr");
    ASSERT_EQ(f.m_root.m_lines.size(), 1u);
    // The \r of a CRLF line end must not count as text: taken as a token after Root, it would show
    // up below as an attribute.
    Parse(f, "Root\r\n{\r\n  KEY 1\r\n}\r\n");
    EXPECT_EQ(f.m_root.m_lines.size(), 1u);
    EXPECT_FALSE(f.m_root.m_attribute.has_value()); // a reload does not keep the old attribute
    Parse(f, "Root\n// between header and brace\n{\n}\n");
    Parse(f, "Root\n{}\n");
    EXPECT_TRUE(f.m_root.m_nodes.empty());
}

TEST_F(TagFileTest, UnclosedDirectoryAndTrailingTextAreAccepted)
{
    TagFile f;
    // The end of the text closes both Sub and Root, and the B line read before it is kept.
    Parse(f, "Root\n{\n  A 1\n  Sub\n  {\n    B 2\n");
    ASSERT_EQ(f.m_root.m_dirs.size(), 1u);
    EXPECT_EQ(f.m_root.m_dirs[0]->m_lines.size(), 1u);
    // Reading stops at the brace that closes the root, so the unbalanced braces and the second
    // header after it cannot cause an error.
    Parse(f, "Root\n{\n  A 1\n}\nthis is ignored\n{ { {\nOther\n{\n");
    EXPECT_EQ(NodeNames(f.m_root), std::vector<std::string>{"A"});
}

TEST_F(TagFileTest, CommentsAndQuotesInBody)
{
    TagFile f;
    // Inside quotes a # is plain text. Outside them it starts a comment even in the middle of a
    // word, so a#b leaves the argument a. The two whole-line comments create no node.
    Parse(f, "Root\n{\n  KEY \"a b # c\" # a comment\n  KEY2 a#b\n  # whole line\n  // too\n}\n");
    ASSERT_EQ(f.m_root.m_lines.size(), 2u);
    EXPECT_EQ(f.m_root.m_lines[0]->m_tags, std::vector<std::string>{"a b # c"});
    EXPECT_EQ(f.m_root.m_lines[1]->m_name, "KEY2");
    EXPECT_EQ(f.m_root.m_lines[1]->m_tags, std::vector<std::string>{"a"});
}

TEST_F(TagFileTest, NestedHeaderOnOneLineAndBraceOnTheNext)
{
    TagFile f;
    Parse(f, "Root\n{\nDir\n{\n  X 1\n}\nY 2\n}\n");
    ASSERT_EQ(f.m_root.m_dirs.size(), 1u);
    EXPECT_EQ(f.m_root.m_dirs[0]->m_name, "Dir");
    EXPECT_EQ(f.m_root.m_dirs[0]->m_lines[0]->m_name, "X");
    // Y belongs to the root again: the inner brace closed Dir only.
    EXPECT_EQ(NodeNames(f.m_root), (std::vector<std::string>{"Dir", "Y"}));
}

TEST_F(TagFileTest, DirBraceIsAHeaderOnlyWhenABraceFollows)
{
    TagFile f;
    // "Dir {" then "{": a nested directory whose attribute is "{".
    Parse(f, "Root\n{\n  Dir {\n  {\n    X 1\n  }\n}\n");
    ASSERT_EQ(f.m_root.m_dirs.size(), 1u);
    EXPECT_EQ(f.m_root.m_dirs[0]->m_attribute, "{");
    EXPECT_EQ(f.m_root.m_dirs[0]->m_lines.size(), 1u);
    // Otherwise it is the tag line Dir with the argument "{".
    Parse(f, "Root\n{\n  Dir {\n    X 1\n  }\n  Y 2\n}\n");
    EXPECT_TRUE(f.m_root.m_dirs.empty());
    // Two lines, not three. No directory was opened, so the brace after X closes Root, and Y 2
    // falls into the ignored trailing text.
    ASSERT_EQ(f.m_root.m_lines.size(), 2u);
    EXPECT_EQ(f.m_root.m_lines[0]->m_name, "Dir");
    EXPECT_EQ(f.m_root.m_lines[0]->m_tags, std::vector<std::string>{"{"});
    EXPECT_EQ(f.m_root.m_lines[1]->m_name, "X"); // the body ended at the inner '}'
}

TEST_F(TagFileTest, CommentBetweenNestedHeaderAndBraceFlattensTheBlock)
{
    TagFile f;
    // A nested header is recognised by the brace on the very next line. The note in between breaks
    // that, so Sub becomes a tag line without arguments, the brace becomes a line named "{", and
    // the brace after X closes Root, which drops Y 2.
    Parse(f, "Root\n{\n  Sub\n  // note\n  {\n    X 1\n  }\n  Y 2\n}\n");
    EXPECT_TRUE(f.m_root.m_dirs.empty());
    EXPECT_EQ(NodeNames(f.m_root), (std::vector<std::string>{"Sub", "{", "X"}));
    EXPECT_TRUE(f.m_root.m_lines[1]->m_tags.empty());
}

TEST_F(TagFileTest, ClosingLineWithMoreTextCloses)
{
    TagFile f;
    // A line that begins with a closing brace closes the directory whatever follows it; the extra
    // words give no node and Y lands in the root.
    Parse(f, "Root\n{\n  Sub\n  {\n    X 1\n  } and more text\n  Y 2\n}\n");
    ASSERT_EQ(f.m_root.m_dirs.size(), 1u);
    EXPECT_EQ(NodeNames(f.m_root), (std::vector<std::string>{"Sub", "Y"}));
}

TEST_F(TagFileTest, FailedNestedDirectoryFailsTheLoad)
{
    TagFile f;
    // Three header tokens (a comment on a nested header line counts).
    EXPECT_TRUE(f.LoadFromData("Root\n{\n  Sub a b\n  {\n  }\n}\n"));
    // Lines are counted over the whole text: Root is 1, its brace 2 and the faulty header 3.
    EXPECT_NE(f.LastError().find("line 3"), std::string::npos) << f.LastError();
    // Here the tokens are Sub, // and note. The same comment after a tag line's argument would be
    // stripped; it counts because the brace below makes this line a header.
    EXPECT_TRUE(f.LoadFromData("Root\n{\n  Sub // note\n  {\n  }\n}\n"));
}

TEST_F(TagFileTest, BodyLineNamesAreNotValidated)
{
    TagFile f;
    // A header named Ro.ot is refused, but names of tag lines pass unchecked. A quoted name loses
    // its quotes and a bracketed one keeps its brackets.
    Parse(f, "Root\n{\n  3.5 x\n  \"two words\" y\n  (a b) c\n  @! z\n}\n");
    EXPECT_EQ(NodeNames(f.m_root), (std::vector<std::string>{"3.5", "two words", "(a b)", "@!"}));
}

TEST_F(TagFileTest, NulEndsTheText)
{
    TagFile f;
    // The length is given because construction from the bare literal would stop at the NUL. It is
    // 12 characters up to "A 1", the NUL, and 8 more: 21.
    const std::string text = std::string("Root\n{\n  A 1\0  B 2\n}\n", 21);
    Parse(f, text);
    EXPECT_EQ(NodeNames(f.m_root), std::vector<std::string>{"A"});
    // A leading NUL leaves an empty text, and in the next case the NUL leaves a header without its
    // brace; both fail.
    EXPECT_TRUE(f.LoadFromData(std::string("\0Root\n{\n}\n", 10)));
    EXPECT_TRUE(f.LoadFromData(std::string("Root\0\n{\n}\n", 10)));
}

TEST_F(TagFileTest, NestingIsBounded)
{
    TagFile f;
    std::string ok = "D\n{\n";
    // The text already opens one directory, so counting from 1 gives MAX_DEPTH levels in total,
    // the root included. No closing braces are needed, as the end of the text closes them.
    for (int i = 1; i < Pz::TagBuffer::MAX_DEPTH; ++i)
        ok += "D\n{\n";
    Parse(f, ok);
    int depth = 1;
    for (const TagDir* d = &f.m_root; !d->m_dirs.empty(); d = d->m_dirs[0].get())
        ++depth;
    EXPECT_EQ(depth, Pz::TagBuffer::MAX_DEPTH);

    // One level more than the limit fails the whole load instead of cutting the tree short.
    EXPECT_TRUE(f.LoadFromData(ok + "D\n{\n"));
    EXPECT_NE(f.LastError().find("nested too deeply"), std::string::npos) << f.LastError();
}

TEST_F(TagFileTest, LoadEmptiesTheRootFirst)
{
    TagFile f;
    Parse(f, EXAMPLE);
    // The header has three tokens and fails at once, yet the earlier tree is already gone: after a
    // failed load the old content cannot be used.
    EXPECT_TRUE(f.LoadFromData("bad header here\n{\n}\n"));
    EXPECT_TRUE(f.m_root.m_nodes.empty());
    Parse(f, "Other x\n{\n A 1\n}\n");
    EXPECT_EQ(f.m_root.m_name, "Other");
    EXPECT_EQ(NodeNames(f.m_root), std::vector<std::string>{"A"});
}

TEST_F(TagFileTest, GetDirByPath)
{
    TagFile f;
    Parse(f, "Root\n{\n"
             "  A one\n  {\n    B\n    {\n      X 1\n    }\n  }\n"
             "  A two\n  {\n    C\n    {\n    }\n  }\n"
             "  Deep\n  {\n  }\n"
             "}\n");
    const TagDir* a1 = f.m_root.m_dirs[0].get();
    const TagDir* a2 = f.m_root.m_dirs[1].get();
    // Directory names and attributes compare without case, unlike the tag names in GetTagByPath.
    EXPECT_EQ(f.GetDir("a"), a1);
    EXPECT_EQ(f.GetDir("A", "TWO"), a2);
    EXPECT_EQ(f.GetDir("A", "three"), nullptr);
    EXPECT_EQ(f.GetDir("a/b"), a1->m_dirs[0].get());
    EXPECT_EQ(f.GetDir("a\\B"), a1->m_dirs[0].get());
    // C exists, but under the second A. The search does not go back to try another directory of
    // the same name.
    EXPECT_EQ(f.GetDir("A/C"), nullptr); // descends into the first A only
    EXPECT_EQ(f.GetDir("nope"), nullptr);
    EXPECT_EQ(f.GetDir("Dee"), nullptr); // same length required
    EXPECT_EQ(f.GetDir(""), &f.m_root);
    EXPECT_EQ(f.GetDir("", "x"), nullptr); // the root has no attribute
    EXPECT_EQ(f.GetDir("a/"), a1);          // trailing separator: the directory itself
    EXPECT_EQ(f.GetDir("a/", "one"), a1);
    // With the trailing separator the path has already settled on the first A, and the attribute
    // is just checked against it. Without the separator, as in the A and TWO lookup above, the
    // attribute helps choose among directories of the same name.
    EXPECT_EQ(f.GetDir("a/", "two"), nullptr);
    EXPECT_EQ(f.GetDir(std::string("a\0/b", 4)), a1); // a path ends at NUL
}

TEST_F(TagFileTest, GetNextDir)
{
    TagFile f;
    Parse(f, "Root\n{\n  App x\n  {\n  }\n  Other\n  {\n  }\n  app y\n  {\n  }\n  APP x\n  {\n  }\n}\n");
    const TagDir* first = f.GetDir("App");
    ASSERT_NE(first, nullptr);
    // The search runs over the siblings after the given directory and ignores case, so it passes
    // Other and finds "app y".
    const TagDir* second = f.GetNextDir(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_attribute, "y");
    // With an attribute given, "app y" is passed over too and the fourth directory, index 3, is
    // the match.
    EXPECT_EQ(f.GetNextDir(first, "X"), f.m_root.m_dirs[3].get());
    EXPECT_EQ(f.GetNextDir(f.m_root.m_dirs[3].get()), nullptr);
    EXPECT_EQ(f.GetNextDir(nullptr), nullptr);
    EXPECT_EQ(f.GetNextDir(&f.m_root), nullptr); // no parent
    // The directory asked must be the parent of `last`.
    EXPECT_EQ(f.m_root.m_dirs[1]->GetNextDir(first), nullptr);
}

TEST_F(TagFileTest, GetTagByPath)
{
    TagFile f;
    // KEY stands at three levels with different arguments, so the argument tells which one a path
    // reached.
    Parse(f, "Root\n{\n  KEY root\n  A\n  {\n    KEY a\n    B\n    {\n      KEY ab\n    }\n  }\n  k x\n}\n");
    EXPECT_EQ(Arg(f.GetTag("KEY"), 0), "root");
    EXPECT_EQ(Arg(f.GetTag("A/KEY"), 0), "a");
    EXPECT_EQ(Arg(f.GetTag("a\\b/KEY"), 0), "ab");
    EXPECT_EQ(Arg(f.GetTag("/KEY"), 0), "root"); // empty directory part: the root
    EXPECT_EQ(f.GetTag("key"), nullptr);         // tag names compare with case
    // After the last separator there is no tag name left, so nothing is found, whereas GetDir
    // accepts a trailing separator.
    EXPECT_EQ(f.GetTag("A/"), nullptr);
    EXPECT_EQ(f.GetTag("A\\"), nullptr);
    EXPECT_EQ(f.GetTag(""), nullptr);
    // The line "k x" is in the tree, so this is a limit of the path lookup on TagFile.
    // TagDir::GetTag does find one-letter names, as NextLookupsStayRightAfterEdits shows.
    EXPECT_EQ(f.GetTag("k"), nullptr); // one character finds nothing
    EXPECT_EQ(f.GetTag("Z/KEY"), nullptr);
}

TEST_F(TagFileTest, GetNextTagIgnoresCase)
{
    TagFile f;
    Parse(f, "Root\n{\n  App 1\n  Other 2\n  APP 3\n  app 4\n}\n");
    const TagLine* first = f.GetTag("App");
    ASSERT_NE(first, nullptr);
    // The first lookup matches case and the following ones do not, so the chain from App goes on
    // to APP 3 and then app 4.
    const TagLine* second = f.GetNextTag(first);
    EXPECT_EQ(Arg(second, 0), "3");
    EXPECT_EQ(Arg(f.GetNextTag(second), 0), "4");
    EXPECT_EQ(f.GetNextTag(f.GetNextTag(second)), nullptr);
    EXPECT_EQ(f.GetNextTag(nullptr), nullptr);
    // An exact match skips App and APP and returns the fourth line.
    EXPECT_EQ(f.m_root.GetTag("app"), f.m_root.m_lines[3].get());
    // A line without a parent has no siblings to search, and the root does not accept it as a
    // starting point even though the name matches.
    TagLine orphan("App");
    EXPECT_EQ(f.GetNextTag(&orphan), nullptr);
    EXPECT_EQ(f.m_root.GetNextTag(&orphan), nullptr);
}

TEST_F(TagFileTest, NextLookupsStayRightAfterEdits)
{
    TagFile f;
    Parse(f, "Root\n{\n  A 1\n  B 2\n  A 3\n  A 4\n  D\n  {\n  }\n  E\n  {\n  }\n  D\n  {\n  }\n}\n");
    TagDir& root = f.m_root;
    root.RemoveLine(root.m_lines[1].get()); // B: later hints shift down
    const TagLine* a = root.GetTag("A");
    EXPECT_EQ(Arg(root.GetNextTag(a), 0), "3");
    EXPECT_EQ(Arg(root.GetNextTag(root.GetNextTag(a)), 0), "4");
    root.RemoveDir(root.m_dirs[1].get()); // E
    EXPECT_EQ(root.GetNextDir(root.m_dirs[0].get()), root.m_dirs[1].get());
    // Lists edited directly leave stale hints: lookups still find the right node.
    std::swap(root.m_lines[0], root.m_lines[2]);
    // After the removal the lines were 1, 3, 4; the swap makes them 4, 3, 1. The line after 4 is
    // now 3, and 1 has none after it, so the order of m_lines decides, not the order the text had.
    EXPECT_EQ(Arg(root.GetNextTag(root.m_lines[0].get()), 0), "3");
    EXPECT_EQ(root.GetNextTag(root.m_lines[2].get()), nullptr);
    root.RemoveLine(root.m_lines[0].get());
    EXPECT_EQ(root.m_lines.size(), 2u);
    EXPECT_EQ(Arg(root.m_lines[0].get(), 0), "3");
}

TEST_F(TagFileTest, BuildTreeInMemory)
{
    TagDir root("Root");
    // AddLine takes the whole string as the name; tokens and quotes are handled when text is
    // loaded, not here.
    TagLine* a = root.AddLine("KEY \"not parsed\"");
    TagDir* sub = root.AddDir("Sub", "attr");
    TagDir* plain = root.AddDir("Plain");
    TagLine* b = root.AddLine("B");
    EXPECT_EQ(a->m_name, "KEY \"not parsed\"");
    EXPECT_TRUE(a->m_tags.empty());
    EXPECT_EQ(sub->m_attribute, "attr");
    EXPECT_FALSE(plain->m_attribute.has_value());
    EXPECT_EQ(NodeNames(root), (std::vector<std::string>{"KEY \"not parsed\"", "Sub", "Plain", "B"}));
    EXPECT_EQ(b->m_parent, &root);

    // It has the same name as a real child, so this also checks that removal goes by the node
    // itself and not by its name.
    TagLine stranger("B");
    root.RemoveLine(&stranger); // not a child: nothing happens
    root.RemoveLine(nullptr);
    root.RemoveDir(nullptr);
    EXPECT_EQ(root.m_nodes.size(), 4u);
    // A removed node must leave m_nodes as well as the list of its own kind, which is why all
    // three are checked afterwards.
    root.RemoveLine(a);
    root.RemoveDir(sub);
    EXPECT_EQ(NodeNames(root), (std::vector<std::string>{"Plain", "B"}));
    EXPECT_EQ(root.m_lines.size(), 1u);
    EXPECT_EQ(root.m_dirs.size(), 1u);
    root.Clear();
    EXPECT_TRUE(root.m_nodes.empty() && root.m_lines.empty() && root.m_dirs.empty());
}

TEST_F(TagFileTest, DeepTreeBuiltInMemoryIsFreedWithoutRecursion)
{
    auto root = std::make_unique<TagDir>("Root");
    TagDir* d = root.get();
    // AddDir returns the new child, so d moves down one level each time and the result is a single
    // chain of directories.
    for (int i = 0; i < 200000; ++i)
        d = d->AddDir("D");
    root.reset(); // would overflow the stack if freed recursively
    // There is nothing to compare: getting this far is the result.
    SUCCEED();
}

TEST_F(TagFileTest, LoadFromStorage)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantrel_tagfile_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "list.tag").string();
    {
        // The inner scope closes the stream, so the content is written out before Load reads the
        // file.
        std::ofstream out(path, std::ios::binary);
        // The mark must be skipped, or it would become part of the root's name checked below.
        out << "\xEF\xBB\xBF" << EXAMPLE; // with a byte-order mark
    }
    TagFile f;
    EXPECT_FALSE(f.Load(path)) << f.LastError();
    EXPECT_EQ(f.m_root.m_name, "Root");
    // A file that cannot be read also empties the tree left by the load before it.
    EXPECT_TRUE(f.Load((dir / "missing.tag").string()));
    EXPECT_EQ(f.LastError(), "file cannot be read");
    EXPECT_TRUE(f.m_root.m_nodes.empty());
    // A failing EXPECT lets the test run on to this cleanup; an ASSERT above would skip it.
    std::filesystem::remove_all(dir);
}

TEST_F(TagFileTest, AssetLoadThroughResources)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantrel_tagfile_assets";
    std::filesystem::create_directories(dir / "Lists");
    {
        std::ofstream out(dir / "Lists" / "Apps.tag", std::ios::binary);
        out << "Apps\n{\n  APP one\n}\n";
    }
    // The asset directory is shared by the whole program, so it is put back at the end; otherwise
    // later tests would look in a deleted folder.
    const std::string saved = eng::Resources::AssetDir();
    eng::Resources::SetAssetDir(dir.string());
    TagFile f;
    // The resource name is relative to the asset directory and leaves out the .tag extension.
    EXPECT_FALSE(f.AssetLoad("Lists/Apps")) << f.LastError();
    EXPECT_EQ(Arg(f.GetTag("APP"), 0), "one");
    EXPECT_TRUE(f.AssetLoad("Lists/Missing"));
    EXPECT_NE(m_log.find("TagFile: Lists/Missing: resource not found"), std::string::npos) << m_log;
    eng::Resources::SetAssetDir(saved);
    std::filesystem::remove_all(dir);
}

TEST_F(TagFileTest, AssetLoadOfAResourceAtHand)
{
    TagFile f;
    const std::string text = EXAMPLE;
    EXPECT_FALSE(f.AssetLoad(&text));
    EXPECT_EQ(f.m_root.m_lines.size(), 2u);
    // The cast selects the overload that takes the text itself instead of a resource name. Null
    // counts as a failed load and still empties the root.
    EXPECT_TRUE(f.AssetLoad(static_cast<const std::string*>(nullptr)));
    EXPECT_TRUE(f.m_root.m_nodes.empty());
}
