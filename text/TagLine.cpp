/*
 * Keeps the arguments of a tag line as raw text and converts them to and from typed values on
 * demand. Writers format a value and append it to m_tags; readers set a default, fetch the text by
 * index and parse it, so nothing converted is cached. Scalars must use up their whole text, while
 * vectors, colors and quaternions share one bracketed list form that fills a single argument.
 * FormatFloat and ParseFloat carry the floats in both directions and have to change together, or
 * written text may no longer read back as the same value.
 */
#include "text/TagLine.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <version>

// libstdc++ 11+ has floating-point <charconv> (locale-free, shortest round trip);
// libc++ 13 (Emscripten) does not, and falls back to the C library.
// Define PZ_TAG_FLOAT_CHARCONV=0 to try the fallback on a desktop build.
#ifndef PZ_TAG_FLOAT_CHARCONV
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define PZ_TAG_FLOAT_CHARCONV 1
#else
// With 0, floats go through snprintf and strtof, whose decimal point follows the C numeric locale,
// so that locale has to keep '.'.
#define PZ_TAG_FLOAT_CHARCONV 0
#endif
#endif

namespace Pz {
namespace {

// White space as the decimal parsers of the original platform skip it around a number.
bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// " +5 " becomes "5". A lone "+" and "+-5" keep their sign, so from_chars rejects them; stripping
// the plus from "+-5" would let it pass as -5.
std::string_view TrimNumber(std::string_view s)
{
    while (!s.empty() && IsNumberSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsNumberSpace(s.back()))
        s.remove_suffix(1);
    // A leading '+' is accepted; from_chars only takes '-'.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    return s;
}

// The whole trimmed text must be one decimal number in the range of T: "12abc" and "1.5" fail
// because parsing stops early, and "-1" fails for an unsigned T. `ret` is written only on success,
// so the caller's default survives a failure.
template <typename T>
bool ParseInteger(std::string_view text, T& ret)
{
    const std::string_view s = TrimNumber(text);
    if (s.empty())
        return false;
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    if (ec != std::errc{} || end != s.data() + s.size())
        return false;
    ret = value;
    return true;
}

// A component of a bracketed list: the run of number characters the scanner took.
// A C-style suffix ("1.5f") is accepted (the Part leaves that to us); anything the
// float parser rejects counts as 0.
float ParseComponent(std::string_view run)
{
    if (run.size() > 1 && run.back() == 'f')
        run.remove_suffix(1);
    float value = 0.0f;
    if (!TagLine::ParseFloat(run, value))
        return 0.0f;
    return value;
}

// Invalid means no brackets or too few numbers. Surplus means the wanted numbers were read but
// something other than the closing bracket follows; readers then store the values and still return
// false.
enum class ListResult { Invalid, Exact, Surplus };

bool IsListSeparator(char c) { return c == ',' || TagNode::IsWhiteSpace(c); }

// Reads `count` numbers from "(a, b, ...)" or "[a b ...]" (bracket kinds may be mixed).
ListResult ParseNumberList(std::string_view arg, float* out, int count)
{
    if (arg.size() < 2 || (arg.front() != '(' && arg.front() != '[') || (arg.back() != ')' && arg.back() != ']'))
        return ListResult::Invalid;
    const size_t n = arg.size();
    size_t i = 1;
    // For "[1, 2 3]" and count 3 the runs are "1", "2" and "3", and the scan ends on ']', giving
    // Exact. With count 2 it ends on '3', giving Surplus.
    for (int k = 0; k < count; ++k) {
        while (i < n && IsListSeparator(arg[i]))
            ++i;
        const size_t begin = i;
        while (i < n && TagNode::IsFloatChar(arg[i]))
            ++i;
        // No number starts here, as at the ')' of "(1, )" with count 2. `out` may already be
        // partly filled, which is why the readers parse into a local array and not into `ret`.
        if (i == begin)
            return ListResult::Invalid;
        out[k] = ParseComponent(arg.substr(begin, i - begin));
    }
    while (i < n && IsListSeparator(arg[i]))
        ++i;
    // The argument ends with a closing bracket, so i < n here.
    return (i < n && (arg[i] == ')' || arg[i] == ']')) ? ListResult::Exact : ListResult::Surplus;
}

// These overloads let Bracketed serve both float and int components.
std::string NumberText(float value) { return TagLine::FormatFloat(value); }
std::string NumberText(int value) { return std::to_string(value); }

// "[a b c]" (appends only: GCC 12 warns falsely on chains of string '+').
template <typename T>
std::string Bracketed(const T* values, int count)
{
    std::string s(1, '[');
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            s += ' ';
        s += NumberText(values[k]);
    }
    s += ']';
    return s;
}

const std::string& EmptyString()
{
    // GetOrgArg returns a reference, so its fallback has to be an object that outlives the call.
    static const std::string empty;
    return empty;
}

} // namespace

bool TagLine::ParseFromLine(std::string_view line)
{
    // Both members are cleared before `line` is read, so `line` must not point into this node's
    // own name or arguments.
    m_name.clear();
    m_tags.clear();
    std::vector<std::string_view> tokens;
    TokenizeLine(line, tokens);
    if (tokens.empty())
        return false;
    SetFromTokens(tokens);
    return true;
}

void TagLine::SetFromTokens(const std::vector<std::string_view>& tokens)
{
    m_tags.clear();
    if (tokens.empty()) {
        m_name.clear();
        return;
    }
    m_name.assign(tokens.front());
    // The early return for empty tokens also protects this subtraction, which would wrap around at
    // size 0.
    m_tags.reserve(tokens.size() - 1);
    for (size_t i = 1; i < tokens.size(); ++i)
        m_tags.emplace_back(tokens[i]);
}

const std::string& TagLine::GetOrgArg(int argc) const
{
    // Index 0 is the first argument after the name, not the name itself.
    if (argc < 0 || argc >= ArgCount())
        return EmptyString();
    return m_tags[static_cast<size_t>(argc)];
}

void TagLine::ToString(std::string& outStr) const
{
    outStr = m_name;
    for (const std::string& tag : m_tags) {
        outStr += ' ';
        outStr += tag;
    }
}

std::string TagLine::ToString() const
{
    std::string s;
    ToString(s);
    return s;
}

// ---- writers ----

void TagLine::AddTag(std::string_view tag, bool bAddQuotes)
{
    // The quotes become part of the stored text, so ToString writes them out and GetArgString
    // takes them off again.
    if (bAddQuotes) {
        std::string quoted;
        quoted.reserve(tag.size() + 2);
        quoted += '"';
        quoted += tag;
        quoted += '"';
        m_tags.push_back(std::move(quoted));
    } else {
        m_tags.emplace_back(tag);
    }
}

void TagLine::AddTagInt(int32_t value) { m_tags.push_back(std::to_string(value)); }
void TagLine::AddTagDword(uint32_t value) { m_tags.push_back(std::to_string(value)); }
void TagLine::AddTagFloat(float value) { m_tags.push_back(FormatFloat(value)); }
// GetArgBool recognises these two by their first character.
void TagLine::AddTagBool(bool value) { m_tags.emplace_back(value ? "1" : "0"); }

void TagLine::AddTagVector2(const glm::vec2& vec)
{
    // Bracketed walks a plain array, so the components are copied into one first. The vector (1.5,
    // 2) becomes the single argument "[1.5 2]" and raises ArgCount by one.
    const float v[2] = {vec.x, vec.y};
    m_tags.push_back(Bracketed(v, 2));
}

void TagLine::AddTagVector3(const glm::vec3& vec)
{
    const float v[3] = {vec.x, vec.y, vec.z};
    m_tags.push_back(Bracketed(v, 3));
}

void TagLine::AddTagInt2(const glm::ivec2& vec)
{
    const int v[2] = {vec.x, vec.y};
    m_tags.push_back(Bracketed(v, 2));
}

void TagLine::AddTagInt3(const glm::ivec3& vec)
{
    const int v[3] = {vec.x, vec.y, vec.z};
    m_tags.push_back(Bracketed(v, 3));
}

void TagLine::AddTagColor(const glm::vec4& color)
{
    // Components are written unscaled. A color with a component above 1 reads back unchanged only
    // when GetArgColor is called with bForceFloat.
    const float v[4] = {color.r, color.g, color.b, color.a};
    m_tags.push_back(Bracketed(v, 4));
}

void TagLine::AddTagQuaternion(const glm::quat& quat)
{
    const float v[4] = {quat.x, quat.y, quat.z, quat.w};
    m_tags.push_back(Bracketed(v, 4));
}

// ---- readers ----

const std::string* TagLine::NonEmptyArg(int argc) const
{
    // The returned pointer refers into m_tags and is valid only until the arguments change.
    if (argc < 0 || argc >= ArgCount())
        return nullptr;
    const std::string& arg = m_tags[static_cast<size_t>(argc)];
    return arg.empty() ? nullptr : &arg;
}

bool TagLine::GetArgString(int argc, std::string& ret) const
{
    ret.clear();
    if (argc < 0 || argc >= ArgCount())
        return false;
    const std::string& arg = m_tags[static_cast<size_t>(argc)];
    // The size test keeps a lone quote from serving as both the opening and the closing one, where
    // size() - 2 would wrap around. An argument that exists but is empty still returns true here,
    // unlike in the numeric readers.
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
        ret.assign(arg, 1, arg.size() - 2);
    else
        ret = arg;
    return true;
}

bool TagLine::GetArgInt(int argc, int32_t& ret) const
{
    // The default is set first because ParseInteger leaves `ret` alone when it fails.
    ret = 0;
    const std::string* arg = NonEmptyArg(argc);
    return arg && ParseInteger(*arg, ret);
}

bool TagLine::GetArgDword(int argc, uint32_t& ret) const
{
    ret = 0;
    const std::string* arg = NonEmptyArg(argc);
    return arg && ParseInteger(*arg, ret);
}

bool TagLine::GetArgInt64(int argc, int64_t& ret) const
{
    ret = 0;
    const std::string* arg = NonEmptyArg(argc);
    return arg && ParseInteger(*arg, ret);
}

bool TagLine::GetArgFloat(int argc, float& ret) const
{
    ret = 0.0f;
    const std::string* arg = NonEmptyArg(argc);
    return arg && ParseFloat(*arg, ret);
}

bool TagLine::GetArgBool(int argc, bool& ret) const
{
    ret = false;
    const std::string* arg = NonEmptyArg(argc);
    if (!arg)
        return false;
    // The first-character tests are case-sensitive: "Y" is true, "y" is no answer.
    const char first = arg->front();
    // Only the first character counts for '1' and 'Y', so "10" and "Yellow" are true as well;
    // "yes" passes through the comparison without case.
    if (EqualsIgnoreCase(*arg, "TRUE") || EqualsIgnoreCase(*arg, "YES") || first == '1' || first == 'Y') {
        ret = true;
        return true;
    }
    // `ret` is already false, so the return value alone separates a real "NO" from text that is no
    // answer, such as "maybe".
    return EqualsIgnoreCase(*arg, "FALSE") || EqualsIgnoreCase(*arg, "NO") || first == '0' || first == 'N';
}

bool TagLine::GetArgVector2(int argc, glm::vec2& ret) const
{
    ret = glm::vec2(0.0f);
    const std::string* arg = NonEmptyArg(argc);
    float v[2] = {};
    const ListResult result = arg ? ParseNumberList(*arg, v, 2) : ListResult::Invalid;
    if (result == ListResult::Invalid)
        return false;
    // A surplus list still fills `ret`: "[1 2 3]" gives (1, 2) and returns false. A false result
    // therefore does not prove that `ret` holds its default.
    ret = glm::vec2(v[0], v[1]);
    return result == ListResult::Exact;
}

bool TagLine::GetArgVector3(int argc, glm::vec3& ret) const
{
    ret = glm::vec3(0.0f);
    const std::string* arg = NonEmptyArg(argc);
    float v[3] = {};
    const ListResult result = arg ? ParseNumberList(*arg, v, 3) : ListResult::Invalid;
    if (result == ListResult::Invalid)
        return false;
    ret = glm::vec3(v[0], v[1], v[2]);
    return result == ListResult::Exact;
}

bool TagLine::GetArgColor(int argc, glm::vec4& ret, bool bForceFloat) const
{
    ret = glm::vec4(1.0f);
    const std::string* arg = NonEmptyArg(argc);
    float v[4] = {};
    const ListResult result = arg ? ParseNumberList(*arg, v, 4) : ListResult::Invalid;
    if (result == ListResult::Invalid)
        return false;
    // One component above 1 rescales all four, alpha included: "[255 128 0 255]" becomes about (1,
    // 0.502, 0, 1), but "[255 0 0 1]" ends with an alpha near 0.004. "[1 1 1 1]" stays as it is.
    if (!bForceFloat && (v[0] > 1.0f || v[1] > 1.0f || v[2] > 1.0f || v[3] > 1.0f)) {
        constexpr float INV_255 = 0.003921569f;
        for (float& c : v)
            c *= INV_255;
    }
    ret = glm::vec4(v[0], v[1], v[2], v[3]);
    return result == ListResult::Exact;
}

bool TagLine::GetArgRawFloatColor(int argc, glm::vec4& ret) const { return GetArgColor(argc, ret, false); }

bool TagLine::GetArgQuaternion(int argc, glm::quat& ret, bool bNormalized) const
{
    ret = glm::quat(1.0f, 0.0f, 0.0f, 0.0f); // w first: (x, y, z, w) = (0, 0, 0, 1)
    const std::string* arg = NonEmptyArg(argc);
    float v[4] = {};
    const ListResult result = arg ? ParseNumberList(*arg, v, 4) : ListResult::Invalid;
    if (result == ListResult::Invalid)
        return false;
    if (bNormalized) {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        // "[0 0 3 4]" has length 5 and becomes (0, 0, 0.6, 0.8). A zero length would divide by
        // zero and an infinite one would wipe out the finite components, so in both cases the
        // values stay as read.
        if (length > 0.0f && std::isfinite(length)) {
            for (float& c : v)
                c /= length;
        }
    }
    // Assigned by member because the glm constructor used above takes w first, while the text has
    // it last.
    ret.x = v[0];
    ret.y = v[1];
    ret.z = v[2];
    ret.w = v[3];
    return result == ListResult::Exact;
}

bool TagLine::GetArgInt2(int /*argc*/, glm::ivec2& /*ret*/) const { return false; }
bool TagLine::GetArgWord(int /*argc*/, uint16_t& /*ret*/) const { return false; }

// ---- numbers ----

std::string TagLine::FormatFloat(float value)
{
#if PZ_TAG_FLOAT_CHARCONV
    char buf[64];
    // to_chars writes no terminating zero, so the string is built from the range up to `end`.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec == std::errc{})
        return std::string(buf, end);
#endif
    // Shortest "%g" text that reads back as the same value.
    char text[64];
    // Nine significant digits are enough to tell any two floats apart, so the loop need not go
    // further. 0.1f stops at once with "0.1", while a third needs eight digits, "0.33333334". A
    // NaN never compares equal and simply leaves with the last text.
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

bool TagLine::ParseFloat(std::string_view text, float& ret)
{
    const std::string_view s = TrimNumber(text);
    if (s.empty())
        return false;
#if PZ_TAG_FLOAT_CHARCONV
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // Trailing text such as the 'x' in "1.5x" makes the whole parse fail, and `ret` keeps its
    // value.
    if (ec != std::errc{} || end != s.data() + s.size())
        return false;
    ret = value;
    return true;
#else
    // strtof also takes hexadecimal; refuse it so both builds read the same texts.
    if (s.find_first_of("xX") != std::string_view::npos)
        return false;
    // strtof needs a terminating zero, which a view does not promise, hence the copy.
    const std::string buf(s);
    char* end = nullptr;
    const float value = std::strtof(buf.c_str(), &end);
    if (end != buf.c_str() + buf.size())
        return false;
    ret = value;
    return true;
#endif
}

} // namespace Pz
