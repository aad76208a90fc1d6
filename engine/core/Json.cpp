#include "engine/core/Json.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <climits>
#include <cmath>
#include <iterator>
#include <vector>

namespace eng {
namespace {

using json = nlohmann::json;

// A character iterator that remembers how far the parser has read, so that errors the
// builder raises (depth, range) get a place too.
struct ReadIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char** furthest = nullptr;

    reference operator*() const { return *at; }
    ReadIterator& operator++()
    {
        ++at;
        if (at > *furthest)
            *furthest = at;
        return *this;
    }
    ReadIterator operator++(int)
    {
        ReadIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const ReadIterator& o) const { return at == o.at; }
    bool operator!=(const ReadIterator& o) const { return at != o.at; }
};

// Builds the tree from nlohmann's event parser, which is iterative; the depth limit is
// what keeps every recursive reader of the tree (and the tree's destructor) safe.
class Builder {
public:
    Builder(json& root, int maxDepth, double maxFloat) : m_root(root), m_maxDepth(maxDepth), m_maxFloat(maxFloat) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(json::number_integer_t v) { return Put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
    bool number_float(json::number_float_t v, const json::string_t&)
    {
        if (!(std::fabs(v) <= m_maxFloat))
            return Fail("a number out of range");
        return Put(v);
    }
    bool string(json::string_t& v) { return Put(std::move(v)); }
    bool binary(json::binary_t&) { return Fail("binary data"); }
    bool start_object(std::size_t) { return Open(json::value_t::object); }
    bool key(json::string_t& k)
    {
        m_slot = &(*m_stack.back())[k];
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(json::value_t::array); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e)
    {
        m_position = position;
        m_what = e.id == 406 ? "a number out of range" : Kind(e.what());
        return false;
    }

    std::size_t position() const { return m_position; }
    const std::string& what() const { return m_what; }

private:
    template <class V> bool Put(V&& v)
    {
        Place(json(std::forward<V>(v)));
        return true;
    }
    json* Place(json&& v)
    {
        if (m_stack.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        json& top = *m_stack.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        *m_slot = std::move(v);
        return m_slot;
    }
    bool Open(json::value_t type)
    {
        if (static_cast<int>(m_stack.size()) >= m_maxDepth)
            return Fail("nested deeper than " + std::to_string(m_maxDepth) + " levels");
        m_stack.push_back(Place(json(type)));
        return true;
    }
    bool Close()
    {
        m_stack.pop_back();
        return true;
    }
    bool Fail(std::string what)
    {
        m_what = std::move(what);
        return false;
    }
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while
    // parsing value - invalid literal; last read: '...'" -> "syntax error while parsing value
    // - invalid literal" (the place is added by the caller, the text read is never shown).
    static std::string Kind(const std::string& message)
    {
        std::string m = message;
        if (const std::size_t colon = m.find(": "); colon != std::string::npos && m.rfind("[json.", 0) == 0)
            m.erase(0, colon + 2);
        if (const std::size_t lastRead = m.find("; last read"); lastRead != std::string::npos)
            m.erase(lastRead);
        return m.empty() ? "not valid JSON" : m;
    }

    json& m_root;
    int m_maxDepth;
    double m_maxFloat;
    std::vector<json*> m_stack;
    json* m_slot = nullptr;
    std::size_t m_position = std::string::npos;
    std::string m_what;
};

std::string Place(std::string_view text, std::size_t position)
{
    if (position > text.size())
        position = text.size();
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < position; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

bool ParseJson(std::string_view text, json& out, std::string& error, const JsonOptions& options)
{
    out = json();
    if (text.size() > options.maxBytes) {
        error = "the file is " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(options.maxBytes) + " allowed";
        return false;
    }
    Builder builder(out, options.maxDepth, options.maxFloat);
    const char* furthest = text.data();
    const ReadIterator first{text.data(), &furthest};
    const ReadIterator last{text.data() + text.size(), &furthest};
    bool ok = false;
    try {
        ok = json::sax_parse(first, last, &builder, json::input_format_t::json, true, options.comments);
    } catch (const std::exception&) {
        // Only allocation failures reach here; the builder reports everything else.
        out = json();
        error = "out of memory while reading";
        return false;
    }
    if (ok)
        return true;
    // Both count the characters read; the last of them is where reading stopped.
    std::size_t position = builder.position() != std::string::npos ? builder.position()
                                                                   : static_cast<std::size_t>(furthest - text.data());
    if (position > 0)
        --position;
    error = Place(text, position) + ": " + (builder.what().empty() ? "not valid JSON" : builder.what());
    out = json();
    return false;
}

bool JsonFloat(const json& value, float& out)
{
    if (!value.is_number())
        return false;
    const double d = value.get<double>();
    if (!(std::fabs(d) <= FLT_MAX))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool JsonInt(const json& value, int& out)
{
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto v = value.get<json::number_integer_t>();
        if (v < INT_MIN || v > INT_MAX)
            return false;
        out = static_cast<int>(v);
        return true;
    }
    if (value.is_number_unsigned()) {
        const auto v = value.get<json::number_unsigned_t>();
        if (v > static_cast<json::number_unsigned_t>(INT_MAX))
            return false;
        out = static_cast<int>(v);
        return true;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!(d >= INT_MIN && d <= INT_MAX) || d != std::floor(d))
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

} // namespace eng
