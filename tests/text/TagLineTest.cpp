// Typed writers and readers of tag line arguments.
#include "text/TagLine.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using Pz::TagLine;

namespace {
// Nodes are not copyable (they belong to one tree), so the helper hands out an owner.
std::unique_ptr<TagLine> Line(std::initializer_list<const char*> args)
{
    // The arguments go straight into m_tags, without tokenizing or formatting, so the readers
    // under test see exactly the text listed, stray spaces and quotes included.
    auto line = std::make_unique<TagLine>("L");
    for (const char* a : args)
        line->m_tags.emplace_back(a);
    return line;
}

// Compares with a tolerance because scaled colours such as 128/255 have no exact float value. The
// EXPECT macros do not stop the test, so one run reports each component that differs.
void ExpectVec(const glm::vec4& v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
    EXPECT_NEAR(v.w, w, 1e-6f);
}
} // namespace

TEST(TagLine, ConstructorAndType)
{
    TagLine line("NAME");
    EXPECT_EQ(line.m_name, "NAME");
    EXPECT_EQ(line.m_type, Pz::TagNode::TagNodeType::TYPE_TAGLINE);
    EXPECT_TRUE(line.m_tags.empty());
    EXPECT_EQ(line.m_parent, nullptr);
}

TEST(TagLine, ParseFromLine)
{
    TagLine line("old");
    line.m_tags.push_back("x");
    // Parsing replaces the old content: the first token becomes the name and the rest the
    // arguments, so "old" and "x" are gone. Quotes are removed from a token, while brackets stay,
    // since the vector readers need them.
    EXPECT_TRUE(line.ParseFromLine("  KEY 'a b' (1 2) c"));
    EXPECT_EQ(line.m_name, "KEY");
    EXPECT_EQ(line.m_tags, (std::vector<std::string>{"a b", "(1 2)", "c"}));
    // A blank line has no token to serve as a name. The call fails and also clears the name and
    // arguments, so nothing of the earlier line survives.
    EXPECT_FALSE(line.ParseFromLine("   "));
    EXPECT_EQ(line.m_name, "");
    EXPECT_TRUE(line.m_tags.empty());
}

TEST(TagLine, ClearKeepsTheName)
{
    const auto lineOwner = Line({"a", "b"});
    TagLine& line = *lineOwner;
    line.Clear();
    EXPECT_EQ(line.m_name, "L");
    EXPECT_EQ(line.ArgCount(), 0);
}

TEST(TagLine, GetOrgArgAndToString)
{
    TagLine line("KEY");
    line.AddTag("plain");
    // The second parameter puts double quotes around the text. Without them the written line would
    // split "two words" into two arguments when tokenized again.
    line.AddTag("two words", true);
    line.AddTagInt(-7);
    EXPECT_EQ(line.GetOrgArg(1), "\"two words\"");
    // Valid indexes are 0 to 2 here. One past the end and a negative index both give an empty
    // string.
    EXPECT_EQ(line.GetOrgArg(3), "");
    EXPECT_EQ(line.GetOrgArg(-1), "");
    // The old content shows that ToString overwrites its output instead of appending to it.
    std::string out = "garbage";
    line.ToString(out);
    EXPECT_EQ(out, "KEY plain \"two words\" -7");
    EXPECT_EQ(TagLine("ALONE").ToString(), "ALONE");
}

TEST(TagLine, Writers)
{
    TagLine line("W");
    line.AddTagInt(std::numeric_limits<int32_t>::min());
    // This value is above the int32_t maximum of 2147483647, so it must be formatted as unsigned
    // to keep its digits.
    line.AddTagDword(4000000000u);
    line.AddTagFloat(1.5f);
    line.AddTagFloat(0.1f);
    line.AddTagBool(true);
    line.AddTagBool(false);
    line.AddTagVector2({1.0f, -2.5f});
    line.AddTagVector3({1.0f, 2.0f, 3.0f});
    line.AddTagInt2({4, -5});
    line.AddTagInt3({1, 2, 3});
    line.AddTagColor({1.0f, 0.5f, 0.0f, 1.0f});
    // The glm constructor takes w first but the text puts it last, so 0.5 moves from the front of
    // the call to the end of "[0.1 0.2 0.3 0.5]".
    line.AddTagQuaternion(glm::quat(0.5f, 0.1f, 0.2f, 0.3f)); // w, x, y, z
    EXPECT_EQ(line.m_tags, (std::vector<std::string>{"-2147483648", "4000000000", "1.5", "0.1", "1", "0", "[1 -2.5]",
                                                     "[1 2 3]", "[4 -5]", "[1 2 3]", "[1 0.5 0 1]",
                                                     "[0.1 0.2 0.3 0.5]"}));
}

TEST(TagLine, FloatTextRoundTrips)
{
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 3.14159265f, 1e-7f, 1e20f, -123456.789f,
                            std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min()};
    for (float v : values) {
        const std::string text = TagLine::FormatFloat(v);
        // A comma would break the text in two ways: ParseFloat takes '.' as the decimal point, and
        // bracketed lists treat a comma as a separator.
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        // 42 is none of the tested values, so a parse that reports success without storing a
        // result is caught.
        float back = 42.0f;
        ASSERT_TRUE(TagLine::ParseFloat(text, back)) << text;
        EXPECT_EQ(back, v) << text;
        // -0.0f compares equal to 0.0f, so only the sign bit shows that the minus sign survived.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
    }
    float inf = 0.0f;
    ASSERT_TRUE(TagLine::ParseFloat(TagLine::FormatFloat(std::numeric_limits<float>::infinity()), inf));
    EXPECT_TRUE(std::isinf(inf));
}

TEST(TagLine, ReadersOutOfRangeSetDefaultsAndFail)
{
    const auto lineOwner = Line({});
    const TagLine& line = *lineOwner;
    // Each output starts at something other than its default, which makes the reset on failure
    // visible. The line has no arguments, so even index 0 is out of range.
    std::string s = "x";
    int32_t i = 5;
    uint32_t u = 5;
    int64_t l = 5;
    float f = 5.0f;
    bool b = true;
    glm::vec2 v2(5.0f);
    glm::vec3 v3(5.0f);
    glm::vec4 c(5.0f);
    glm::quat q(5.0f, 5.0f, 5.0f, 5.0f);
    EXPECT_FALSE(line.GetArgString(0, s));
    EXPECT_EQ(s, "");
    EXPECT_FALSE(line.GetArgInt(0, i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(line.GetArgDword(-1, u));
    EXPECT_EQ(u, 0u);
    EXPECT_FALSE(line.GetArgInt64(0, l));
    EXPECT_EQ(l, 0);
    EXPECT_FALSE(line.GetArgFloat(0, f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(line.GetArgBool(0, b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(line.GetArgVector2(0, v2));
    EXPECT_EQ(v2, glm::vec2(0.0f));
    EXPECT_FALSE(line.GetArgVector3(0, v3));
    EXPECT_EQ(v3, glm::vec3(0.0f));
    EXPECT_FALSE(line.GetArgColor(0, c));
    // The defaults differ by type: a colour falls back to opaque white and a quaternion to
    // identity (w = 1), while numbers and vectors become zero.
    EXPECT_EQ(c, glm::vec4(1.0f));
    EXPECT_FALSE(line.GetArgQuaternion(0, q));
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
}

TEST(TagLine, EmptyArgumentFailsExceptForStrings)
{
    const auto lineOwner = Line({""});
    const TagLine& line = *lineOwner;
    std::string s = "x";
    // Index 0 exists, so an empty string is a valid result here. The other readers find nothing to
    // convert in it and fail.
    EXPECT_TRUE(line.GetArgString(0, s));
    EXPECT_EQ(s, "");
    int32_t i = 5;
    EXPECT_FALSE(line.GetArgInt(0, i));
    bool b = true;
    EXPECT_FALSE(line.GetArgBool(0, b));
    glm::vec3 v(5.0f);
    EXPECT_FALSE(line.GetArgVector3(0, v));
    EXPECT_EQ(v, glm::vec3(0.0f));
}

TEST(TagLine, GetArgStringStripsOnePairOfDoubleQuotes)
{
    // Quotes come off only as a pair at both ends. A lone quote character cannot be both ends at
    // once, and "\"half" has no closing one, so both are returned unchanged.
    const auto lineOwner = Line({"\"quoted\"", "\"", "\"\"", "'single'", "\"half", "plain"});
    const TagLine& line = *lineOwner;
    std::string s;
    EXPECT_TRUE(line.GetArgString(0, s));
    EXPECT_EQ(s, "quoted");
    EXPECT_TRUE(line.GetArgString(1, s));
    EXPECT_EQ(s, "\"");
    EXPECT_TRUE(line.GetArgString(2, s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(line.GetArgString(3, s));
    EXPECT_EQ(s, "'single'");
    EXPECT_TRUE(line.GetArgString(4, s));
    EXPECT_EQ(s, "\"half");
    EXPECT_TRUE(line.GetArgString(5, s));
    EXPECT_EQ(s, "plain");
}

TEST(TagLine, Integers)
{
    const auto lineOwner = Line({"42", "-17", " 8 ", "+5", "3.5", "12abc", "2147483648", "4294967295", "-1",
                               "9223372036854775807", "abc"});
    const TagLine& line = *lineOwner;
    int32_t i = -1;
    EXPECT_TRUE(line.GetArgInt(0, i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(line.GetArgInt(1, i));
    EXPECT_EQ(i, -17);
    EXPECT_TRUE(line.GetArgInt(2, i));
    EXPECT_EQ(i, 8);
    EXPECT_TRUE(line.GetArgInt(3, i));
    EXPECT_EQ(i, 5);
    // The whole argument must be an integer: "3.5" and "12abc" fail instead of yielding 3 and 12,
    // and the output is reset to 0.
    EXPECT_FALSE(line.GetArgInt(4, i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(line.GetArgInt(5, i));
    EXPECT_FALSE(line.GetArgInt(6, i)); // overflow
    EXPECT_FALSE(line.GetArgInt(10, i));

    uint32_t u = 0;
    EXPECT_TRUE(line.GetArgDword(7, u));
    EXPECT_EQ(u, 4294967295u);
    // "-1" is refused rather than wrapped round to 4294967295.
    EXPECT_FALSE(line.GetArgDword(8, u));
    EXPECT_EQ(u, 0u);

    int64_t l = 0;
    EXPECT_TRUE(line.GetArgInt64(9, l));
    EXPECT_EQ(l, 9223372036854775807LL);
    // The same text that overflowed GetArgInt, one above its maximum, fits in 64 bits.
    EXPECT_TRUE(line.GetArgInt64(6, l));
    EXPECT_EQ(l, 2147483648LL);
}

TEST(TagLine, Floats)
{
    const auto lineOwner = Line({"1.5", "-2e3", ".25", "1.5f", "1,5", "abc", " 7 ", "1e"});
    const TagLine& line = *lineOwner;
    float f = -1.0f;
    EXPECT_TRUE(line.GetArgFloat(0, f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(line.GetArgFloat(1, f));
    EXPECT_EQ(f, -2000.0f);
    EXPECT_TRUE(line.GetArgFloat(2, f));
    EXPECT_EQ(f, 0.25f);
    EXPECT_FALSE(line.GetArgFloat(3, f)); // the suffix is only taken inside bracketed lists
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(line.GetArgFloat(4, f)); // '.' is the decimal point
    EXPECT_FALSE(line.GetArgFloat(5, f));
    EXPECT_TRUE(line.GetArgFloat(6, f));
    EXPECT_EQ(f, 7.0f);
    // An exponent mark with no digits after it fails the whole argument; it is not read as 1.
    EXPECT_FALSE(line.GetArgFloat(7, f));
}

TEST(TagLine, Bools)
{
    // Case matters for single letters: "Y" and "N" are accepted but "y" is not. A capital first
    // letter is enough for "Yikes" to read as true, while lower-case "nope" fails.
    const auto lineOwner = Line({"yes", "y", "No", "TRUE", "false", "1", "0", "Y", "N", "Yikes", "nope", "maybe", "10"});
    const TagLine& line = *lineOwner;
    const struct {
        int arg;
        bool ok;
        bool value;
    } cases[] = {{0, true, true},  {1, false, false}, {2, true, false}, {3, true, true},   {4, true, false},
                 {5, true, true},  {6, true, false},  {7, true, true},  {8, true, false},  {9, true, true},
                 {10, false, false}, {11, false, false}, {12, true, true}};
    for (const auto& c : cases) {
        // Starting from the opposite of the expected value proves that the reader writes its
        // output in each case, including false on failure.
        bool value = !c.value;
        EXPECT_EQ(line.GetArgBool(c.arg, value), c.ok) << line.m_tags[static_cast<size_t>(c.arg)];
        EXPECT_EQ(value, c.value) << line.m_tags[static_cast<size_t>(c.arg)];
    }
}

TEST(TagLine, Vector3FromEitherBracketKind)
{
    const auto lineOwner = Line({"(1, 2, 3)", "[1 2 3]", "[1 2]", "[1 2 3 4]", "(1,2,3]", "[ 1 ,, 2\t3 ]", "1 2 3",
                               "[1 x 3]", "[1.5f 2 3]", "[+1 2 3]", "[1 2 3", "[--1 2 3]"});
    const TagLine& line = *lineOwner;
    glm::vec3 v(9.0f);
    EXPECT_TRUE(line.GetArgVector3(0, v));
    EXPECT_EQ(v, glm::vec3(1, 2, 3));
    EXPECT_TRUE(line.GetArgVector3(1, v));
    EXPECT_EQ(v, glm::vec3(1, 2, 3));
    EXPECT_FALSE(line.GetArgVector3(2, v)); // too few: the default
    EXPECT_EQ(v, glm::vec3(0, 0, 0));
    EXPECT_FALSE(line.GetArgVector3(3, v)); // surplus: set, but false
    EXPECT_EQ(v, glm::vec3(1, 2, 3));
    EXPECT_TRUE(line.GetArgVector3(4, v)); // bracket kinds may be mixed
    // A run of spaces, tabs and commas counts as one separator, so ",," does not create an empty
    // component.
    EXPECT_TRUE(line.GetArgVector3(5, v));
    EXPECT_EQ(v, glm::vec3(1, 2, 3));
    EXPECT_FALSE(line.GetArgVector3(6, v)); // no brackets
    EXPECT_EQ(v, glm::vec3(0, 0, 0));
    EXPECT_FALSE(line.GetArgVector3(7, v)); // 'x' is no number character: an empty component
    EXPECT_EQ(v, glm::vec3(0, 0, 0));
    EXPECT_TRUE(line.GetArgVector3(8, v)); // the 'f' suffix is accepted
    EXPECT_EQ(v, glm::vec3(1.5f, 2, 3));
    EXPECT_FALSE(line.GetArgVector3(9, v)); // '+' is no number character
    EXPECT_FALSE(line.GetArgVector3(10, v)); // must end with a bracket
    // Unlike 'x', the characters of "--1" all belong to numbers, so the component is not empty and
    // the call still succeeds; just that component becomes 0.
    EXPECT_TRUE(line.GetArgVector3(11, v)); // "--1" is rejected by the float parser: 0
    EXPECT_EQ(v, glm::vec3(0, 2, 3));
}

TEST(TagLine, Vector2)
{
    const auto lineOwner = Line({"[0.5 -1]", "(1)", "[1 2 3]"});
    const TagLine& line = *lineOwner;
    glm::vec2 v(9.0f);
    EXPECT_TRUE(line.GetArgVector2(0, v));
    EXPECT_EQ(v, glm::vec2(0.5f, -1.0f));
    EXPECT_FALSE(line.GetArgVector2(1, v));
    EXPECT_EQ(v, glm::vec2(0.0f));
    // As with three components, a surplus still stores the leading values, here 1 and 2, while a
    // shortage stores the default. The return value alone does not tell the two apart.
    EXPECT_FALSE(line.GetArgVector2(2, v));
    EXPECT_EQ(v, glm::vec2(1.0f, 2.0f));
}

TEST(TagLine, Colors)
{
    const auto lineOwner = Line({"[255 128 0 255]", "[0.5 0.5 0.5 1]", "[1 1 1 2]", "[1 2 3]"});
    const TagLine& line = *lineOwner;
    glm::vec4 c;
    // A component above 1 marks the colour as 0 to 255, so all four are divided by 255: 128
    // becomes about 0.502. In the next argument the largest component is exactly 1, which is not
    // above 1, so it stays as written.
    EXPECT_TRUE(line.GetArgColor(0, c));
    ExpectVec(c, 1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
    EXPECT_TRUE(line.GetArgColor(1, c));
    ExpectVec(c, 0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_TRUE(line.GetArgColor(2, c)); // one component above 1 scales all four
    ExpectVec(c, 1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f, 2.0f / 255.0f);
    // Passing true turns the scaling off and returns the numbers as written. GetArgRawFloatColor,
    // in spite of its name, does scale.
    EXPECT_TRUE(line.GetArgColor(0, c, true));
    ExpectVec(c, 255.0f, 128.0f, 0.0f, 255.0f);
    EXPECT_TRUE(line.GetArgRawFloatColor(0, c));
    ExpectVec(c, 1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
    EXPECT_FALSE(line.GetArgColor(3, c));
    ExpectVec(c, 1.0f, 1.0f, 1.0f, 1.0f);
}

TEST(TagLine, Quaternions)
{
    const auto lineOwner = Line({"[0 0 0 2]", "[1 2 3 4]", "[0 0 0 0]"});
    const TagLine& line = *lineOwner;
    glm::quat q;
    EXPECT_TRUE(line.GetArgQuaternion(0, q, false));
    EXPECT_EQ(q.w, 2.0f);
    // Normalising divides by the length: [0 0 0 2] has length 2, so w becomes 1.
    EXPECT_TRUE(line.GetArgQuaternion(0, q, true));
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    EXPECT_TRUE(line.GetArgQuaternion(1, q, false));
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.y, 2.0f);
    EXPECT_EQ(q.z, 3.0f);
    EXPECT_EQ(q.w, 4.0f);
    EXPECT_TRUE(line.GetArgQuaternion(1, q, true));
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    EXPECT_TRUE(line.GetArgQuaternion(2, q, true)); // cannot normalise a zero: kept as read
    EXPECT_EQ(q.w, 0.0f);
    // Dividing by a zero length would give NaN, which would spread through later rotation maths.
    EXPECT_FALSE(std::isnan(q.x));
}

TEST(TagLine, UnsupportedReadersLeaveTheOutputAlone)
{
    // Both arguments are well formed, so the failures come from the readers and not from the text.
    // The starting values match neither the arguments nor zero, so a parsed or defaulted output
    // would show.
    const auto lineOwner = Line({"[1 2]", "7"});
    const TagLine& line = *lineOwner;
    glm::ivec2 v(3, 4);
    EXPECT_FALSE(line.GetArgInt2(0, v));
    EXPECT_EQ(v, glm::ivec2(3, 4));
    uint16_t w = 9;
    EXPECT_FALSE(line.GetArgWord(1, w));
    EXPECT_EQ(w, 9);
}

TEST(TagLine, WritersAndReadersMatch)
{
    TagLine line("RT");
    line.AddTagFloat(-0.3f);
    line.AddTagVector3({0.1f, -2e-5f, 12345.678f});
    // No component is above 1, so reading applies no scaling and the exact comparison below holds.
    // A colour written with a larger component would come back divided by 255.
    line.AddTagColor({0.25f, 0.5f, 0.75f, 1.0f});
    line.AddTagQuaternion(glm::quat(0.8f, 0.6f, 0.0f, 0.0f));
    line.AddTagInt(-12);
    line.AddTagBool(true);
    float f = 0.0f;
    EXPECT_TRUE(line.GetArgFloat(0, f));
    EXPECT_EQ(f, -0.3f);
    glm::vec3 v;
    EXPECT_TRUE(line.GetArgVector3(1, v));
    EXPECT_EQ(v, glm::vec3(0.1f, -2e-5f, 12345.678f));
    glm::vec4 c;
    EXPECT_TRUE(line.GetArgColor(2, c));
    EXPECT_EQ(c, glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
    glm::quat q;
    // Read without normalising, because rescaling could change the last bit and break the exact
    // comparisons.
    EXPECT_TRUE(line.GetArgQuaternion(3, q, false));
    EXPECT_EQ(q.x, 0.6f);
    EXPECT_EQ(q.w, 0.8f);
    int32_t i = 0;
    EXPECT_TRUE(line.GetArgInt(4, i));
    EXPECT_EQ(i, -12);
    bool b = false;
    EXPECT_TRUE(line.GetArgBool(5, b));
    EXPECT_TRUE(b);
}
