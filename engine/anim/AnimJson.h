#pragma once
// Checked reading of the animation data files (clips and controllers). Internal to
// engine/anim: it includes nlohmann/json, so only this folder's .cpp files include it.
// The first problem found wins and reads "file: where: what".
#include "engine/core/Json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng::animjson {

using json = nlohmann::json;

// The library has separate kinds for signed, unsigned and floating numbers; they share the default
// case.
inline const char* TypeWord(const json& j)
{
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a number";
    }
}

class Reader {
public:
    explicit Reader(std::string file) : m_file(std::move(file)) {}

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Returns false so that a check can report and give up in one expression. With a place, the
    // message reads like "a.json: tracks[0].scale[1]: expected [time, x, y, z]"; with an empty one
    // the middle part drops out.
    bool Fail(const std::string& where, const std::string& what)
    {
        if (m_error.empty())
            m_error = m_file + (where.empty() ? "" : ": " + where) + ": " + what;
        return false;
    }

    // Parses text; comments are allowed so that designers can annotate data.
    bool Parse(std::string_view text, json& out)
    {
        JsonOptions options;
        options.comments = true;
        if (std::string what; !ParseJson(text, out, what, options))
            return Fail("", "not valid JSON (" + what + ")");
        if (!out.is_object())
            return Fail("", std::string("expected an object at the top, got ") + TypeWord(out));
        return true;
    }

    // Every member of obj must be one of the allowed names.
    bool Keys(const json& obj, const std::string& where, std::initializer_list<const char*> allowed)
    {
        // obj must already be known to be an object, because key() throws for the elements of an
        // array. A misspelt field is reported here rather than silently left at its default.
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
                return Fail(Join(where, it.key()), "unknown field");
        return true;
    }

    bool Object(const json& j, const std::string& where)
    {
        return j.is_object() || Fail(where, std::string("expected an object, got ") + TypeWord(j));
    }
    bool Array(const json& j, const std::string& where)
    {
        return j.is_array() || Fail(where, std::string("expected an array, got ") + TypeWord(j));
    }
    bool Number(const json& j, const std::string& where, float& out)
    {
        // is_number has to come first: get<double> throws on a text or an array.
        if (!j.is_number() || !std::isfinite(j.get<double>()))
            return Fail(where, std::string("expected a number, got ") + TypeWord(j));
        out = static_cast<float>(j.get<double>());
        return true;
    }
    bool Text(const json& j, const std::string& where, std::string& out)
    {
        if (!j.is_string())
            return Fail(where, std::string("expected a text, got ") + TypeWord(j));
        out = j.get<std::string>();
        return true;
    }
    bool Bool(const json& j, const std::string& where, bool& out)
    {
        if (!j.is_boolean())
            return Fail(where, std::string("expected true or false, got ") + TypeWord(j));
        out = j.get<bool>();
        return true;
    }
    // An array of exactly n finite numbers.
    bool Numbers(const json& j, const std::string& where, float* out, size_t n, const char* shape)
    {
        if (!j.is_array() || j.size() != n)
            return Fail(where, std::string("expected ") + shape);
        // On failure, the elements before the bad one have already been written to out.
        for (size_t i = 0; i < n; ++i)
            if (!j[i].is_number() || !std::isfinite(j[i].get<double>()))
                return Fail(where, std::string("expected ") + shape);
            else
                out[i] = static_cast<float>(j[i].get<double>());
        return true;
    }

    static std::string Join(const std::string& where, std::string_view key)
    {
        return where.empty() ? std::string(key) : where + "." + std::string(key);
    }
    static std::string Index(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

private:
    std::string m_file;
    std::string m_error;
};

} // namespace eng::animjson
