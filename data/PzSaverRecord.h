#pragma once
// Typed records over PzSaver: any type nlohmann::json can convert (to_json / from_json
// found by argument-dependent lookup, or NLOHMANN_DEFINE_TYPE_* macros). The record's
// JSON form is one object whose members are its fields by name.
//
// Includes nlohmann/json: include this header only in the .cpp files that save records.
#include "data/PzSaver.h"
#include "engine/core/Json.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Pz {

struct PzSaverRecord {
    // Serialises obj and saves it through PzSaver::SaveJson.
    template <class T>
    static bool Save(const T& obj, std::string_view extend = {})
    {
        return PzSaver::SaveJson(ToJson(obj), extend);
    }

    // A new record read from the file; none when the file is missing or does not
    // decipher. A deciphered text that does not convert into T is also none; its parser
    // error goes to *parseError when given, and to the log.
    template <class T>
    static std::optional<T> Load(std::string_view extend = {}, std::string* parseError = nullptr)
    {
        const auto text = PzSaver::LoadJson(extend);
        if (!text)
            return std::nullopt;
        return FromJson<T>(*text, parseError);
    }

    // What Save would write, without touching the file system.
    template <class T>
    static std::optional<std::string> GetStringData(const T& obj)
    {
        return PzSaver::GetStringDataJson(ToJson(obj));
    }

    template <class T>
    static std::string ToJson(const T& obj)
    {
        return nlohmann::json(obj).dump();
    }

    template <class T>
    static std::optional<T> FromJson(std::string_view text, std::string* parseError = nullptr)
    {
        // Records hold counts: a number with a fraction beyond 32 bits would make the
        // conversion to an integer field undefined, so it is refused as damage.
        eng::JsonOptions options;
        options.maxFloat = 2147483647.0;
        nlohmann::json json;
        std::string error;
        if (!eng::ParseJson(text, json, error, options)) {
            error = "the deciphered text is not JSON (" + error + ")";
        } else if (!json.is_object()) {
            error = "the deciphered JSON is not an object";
        } else {
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
            // nlohmann reports a missing or mistyped member only by throwing.
            try {
                return json.get<T>();
            } catch (const nlohmann::json::exception& e) {
                error = e.what();
            }
#else
            return json.get<T>();
#endif
        }
        ReportParseError(error, parseError);
        return std::nullopt;
    }

private:
    static void ReportParseError(const std::string& error, std::string* parseError);
};

} // namespace Pz
