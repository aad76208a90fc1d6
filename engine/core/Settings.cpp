#include "engine/core/Settings.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// POSIX leaves it to the program to declare this null-terminated array of "NAME=value" strings.
extern char** environ;

namespace eng {
namespace {

constexpr std::string_view ENV_PREFIX = "VANTREL_SET_";
constexpr std::string_view SECRET_LIST_KEY = "secret_keys";
constexpr std::string_view SECRET_WORDS[] = {"pass", "secret", "token", "credential", "private"};

// Together with std::equal_to<>, is_transparent lets find and count take a string_view without
// building a std::string for each lookup.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
using TextMap = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

struct State {
    TextMap files;       // by setting key
    TextMap environment; // by variable name, so that any key can be looked up
    TextMap overrides;   // by setting key
    TextSet secretKeys;
    TextSet warned;      // keys whose bad value was logged already
};

State& S()
{
    static State* state = new State; // leaked: readable during static destruction too
    return *state;
}

// Handles ASCII letters only and ignores the locale, so results do not vary between machines;
// other bytes pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The result is a view into the caller's text, so it is valid only as long as that text is.
std::string_view Trim(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Safe to repeat in a log line: no whitespace or quotes that could hide a value.
bool IsKeyShaped(std::string_view key)
{
    if (key.empty())
        return false;
    for (char c : key)
        if (!IsAlnum(c) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

// Returns a pointer into one of the maps, or null when no layer has the key. Adding other keys
// does not move it, but writing or erasing this key, or clearing its layer, does affect it, so
// callers use it at once.
const std::string* Lookup(std::string_view key)
{
    const State& s = S();
    if (const auto it = s.overrides.find(key); it != s.overrides.end())
        return &it->second;
    // With no environment overrides, this skips building the variable name, which allocates a
    // string on each lookup.
    if (!s.environment.empty()) {
        if (const auto it = s.environment.find(Settings::EnvironmentName(key)); it != s.environment.end())
            return &it->second;
    }
    if (const auto it = s.files.find(key); it != s.files.end())
        return &it->second;
    return nullptr;
}

// Strict decimal number: digits, sign, point and exponent only (no hex, inf, nan).
std::optional<double> ParseNumber(std::string_view text)
{
    text = Trim(text);
    if (text.empty())
        return std::nullopt;
    // The filter runs first because the conversions below would accept words such as "inf" and
    // "nan", and strtod hexadecimal too.
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
            return std::nullopt;
    // std::from_chars does not accept a leading plus sign.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "1.5.2" stops after "1.5" and is refused. A number outside
    // the range of double is refused through ec.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
#else
    // Older standard libraries lack floating-point from_chars; strtod follows the C
    // locale, which the engine never changes.
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    // Also refuses text without any number, such as "-", where strtod leaves end at the start.
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
#endif
    // strtod returns infinity on overflow, for example for "1e999", so this check is what refuses
    // it on that path.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Tries a plain integer first, then any number with an integral value: "60.0" gives 60 and "1e3"
// gives 1000, while "2.5" is refused because truncation changes it.
std::optional<int> ParseInt(std::string_view text)
{
    text = Trim(text);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty())
        return value;
    const std::optional<double> number = ParseNumber(text);
    // The range is checked before the cast, since converting a double that does not fit an int is
    // undefined. "2147483648" fails the first attempt by overflow and is refused here.
    if (number && std::trunc(*number) == *number && *number >= std::numeric_limits<int>::min()
        && *number <= std::numeric_limits<int>::max())
        return static_cast<int>(*number);
    return std::nullopt;
}

// Ignores case and surrounding whitespace, so " Yes " is true. Other words, and numbers such as
// "2", give no value rather than false.
std::optional<bool> ParseBool(std::string_view text)
{
    text = Trim(text);
    std::string lower;
    for (char c : text)
        lower.push_back(Lower(c));
    static const struct {
        std::string_view word;
        bool value;
    } WORDS[] = {{"true", true}, {"false", false}, {"1", true}, {"0", false}, {"yes", true},
        {"no", false}, {"on", true}, {"off", false}};
    for (const auto& w : WORDS)
        if (lower == w.word)
            return w.value;
    return std::nullopt;
}

void ReportBadValue(std::string_view key, const std::string& value, std::string_view expected, const std::string& defaultText)
{
    State& s = S();
    // The insertion doubles as the test: it fails when the key was reported before, which keeps a
    // getter called every frame from flooding the log.
    if (!s.warned.emplace(key).second)
        return;
    std::string line = "settings: \"" + std::string(key) + "\"";
    if (Settings::IsSecret(key))
        line += " (secret)";
    else
        line += " = \"" + value + "\"";
    line += " is not " + std::string(expected) + "; using the default " + defaultText;
    Log::Warning(line);
}

// A flattened file: value per key, none = remove the key.
struct Flat {
    std::vector<std::pair<std::string, std::optional<std::string>>> values;
    TextSet seen;
    std::vector<std::string> secretKeys;
};

// Walks nested objects depth first and joins the names with dots: {"ads":{"banner":{"id":"x"}}}
// yields "ads.banner.id" with the value "x". An empty object yields nothing. On false, out may be
// partly filled and must be discarded.
bool Flatten(const nlohmann::json& object, const std::string& prefix, Flat& out, std::string& error)
{
    for (const auto& [name, value] : object.items()) {
        if (name.empty()) {
            error = "an empty key inside \"" + prefix + "\"";
            return false;
        }
        const std::string key = prefix.empty() ? name : prefix + "." + name;
        if (value.is_object()) {
            if (!Flatten(value, key, out, error))
                return false;
            continue;
        }
        // Different spellings can meet in one key: {"a.b":1,"a":{"b":2}} gives "a.b" twice. That
        // is refused because neither value has a claim to win.
        if (!out.seen.insert(key).second) {
            error = "the key \"" + key + "\" is given twice";
            return false;
        }
        // Stays empty for null, which LoadFile takes as a request to remove the key.
        std::optional<std::string> text;
        switch (value.type()) {
        case nlohmann::json::value_t::string: text = value.get<std::string>(); break;
        case nlohmann::json::value_t::boolean: text = value.get<bool>() ? "true" : "false"; break;
        // Numbers are kept as their JSON text, so 60.0 is stored as "60.0" and ParseInt has to
        // accept that form.
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: text = value.dump(); break;
        case nlohmann::json::value_t::null: break;
        default:
            error = "the value of \"" + key + "\" is " + value.type_name() + "; only texts, numbers, booleans and null are allowed";
            return false;
        }
        out.values.emplace_back(key, std::move(text));
    }
    return true;
}

bool ParseSettings(std::string_view text, Flat& out, std::string& error)
{
    nlohmann::json root;
    if (std::string what; !ParseJson(text, root, what)) {
        error = "invalid JSON: " + what;
        return false;
    }
    if (!root.is_object()) {
        error = "the top level is not a JSON object";
        return false;
    }
    if (const auto list = root.find(SECRET_LIST_KEY); list != root.end()) {
        if (!list->is_array()) {
            error = "\"secret_keys\" is not an array of texts";
            return false;
        }
        for (const auto& item : *list) {
            if (!item.is_string()) {
                error = "\"secret_keys\" is not an array of texts";
                return false;
            }
            out.secretKeys.push_back(item.get<std::string>());
        }
        root.erase(std::string(SECRET_LIST_KEY));
    }
    return Flatten(root, {}, out, error);
}

} // namespace

bool Settings::LoadFile(const std::string& path)
{
    const std::optional<std::string> text = ReadFile(path);
    if (!text) {
        Log::Error("settings: cannot load " + path + ": the file cannot be read");
        return false;
    }
    return LoadText(*text, path);
}

bool Settings::LoadText(std::string_view text, const std::string& path)
{
    Flat flat;
    std::string error;
    if (!ParseSettings(text, flat, error)) {
        Log::Error("settings: cannot load " + path + ": " + error);
        return false;
    }
    State& s = S();
    for (std::string& key : flat.secretKeys)
        s.secretKeys.insert(std::move(key));
    for (auto& [key, value] : flat.values) {
        s.warned.erase(key);
        if (value)
            s.files.insert_or_assign(std::move(key), std::move(*value));
        else
            s.files.erase(key);
    }
    Log::Info("settings: loaded " + std::to_string(flat.values.size()) + " keys from " + path);
    return true;
}

bool Settings::LoadDefault()
{
    const std::optional<std::string> path = Resources::Resolve("settings", {".json"});
    if (!path) {
        Log::Error("settings: no settings.json in the asset folder " + Resources::AssetDir());
        return false;
    }
    return LoadFile(*path);
}

void Settings::ApplyEnvironment()
{
    State& s = S();
    // Starting from empty drops variables that have since been unset. Changes to the process
    // environment after this call stay unseen until the next one.
    s.environment.clear();
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.substr(0, ENV_PREFIX.size()) != ENV_PREFIX)
            continue;
        const std::size_t equals = text.find('=');
        // "VANTREL_SET_=x" names no key and is skipped.
        if (equals == std::string_view::npos || equals == ENV_PREFIX.size())
            continue;
        // Splits at the first '=', so the value may contain more of them.
        s.environment.insert_or_assign(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    // Any key may now resolve to a different value, so all of them may be reported again.
    s.warned.clear();
    if (!s.environment.empty())
        Log::Info("settings: " + std::to_string(s.environment.size()) + " overrides from the environment");
}

bool Settings::ApplyOverride(std::string_view keyEqualsValue)
{
    const std::size_t equals = keyEqualsValue.find('=');
    // Without '=' this takes the whole text, which the npos test below then refuses.
    const std::string_view key = keyEqualsValue.substr(0, equals);
    bool valid = equals != std::string_view::npos && !key.empty();
    // Refuses spaces and control characters in the key. The cast keeps bytes above 127 from
    // counting as negative where char is signed.
    for (char c : key)
        valid = valid && static_cast<unsigned char>(c) > ' ';
    if (!valid) {
        // Only a key-shaped part is repeated: anything else may be a value.
        const std::string shown = IsKeyShaped(key) ? " \"" + std::string(key) + "\"" : std::string();
        Log::Error("settings: override" + shown + " is not KEY=VALUE; ignored");
        return false;
    }
    Set(key, keyEqualsValue.substr(equals + 1));
    return true;
}

// Writes the highest layer, so later file loads or environment snapshots do not change what the
// key reads as. Single overrides can be replaced but not removed; only Clear drops them.
void Settings::Set(std::string_view key, std::string_view value)
{
    State& s = S();
    s.overrides.insert_or_assign(std::string(key), std::string(value));
    s.warned.erase(std::string(key));
}

// True even for an empty value or one that the typed getters cannot parse.
bool Settings::Has(std::string_view key) { return Lookup(key) != nullptr; }

std::string Settings::GetString(std::string_view key, std::string_view defaultValue)
{
    const std::string* value = Lookup(key);
    return value ? *value : std::string(defaultValue);
}

int Settings::GetInt(std::string_view key, int defaultValue)
{
    const std::string* value = Lookup(key);
    if (!value)
        return defaultValue;
    if (const std::optional<int> parsed = ParseInt(*value))
        return *parsed;
    ReportBadValue(key, *value, "an integer", std::to_string(defaultValue));
    return defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue)
{
    const std::string* value = Lookup(key);
    if (!value)
        return defaultValue;
    const std::optional<double> parsed = ParseNumber(*value);
    // A finite double can still be too large for a float: "1e39" gives the default instead of an
    // out-of-range conversion.
    if (parsed && std::fabs(*parsed) <= std::numeric_limits<float>::max())
        return static_cast<float>(*parsed);
    ReportBadValue(key, *value, "a number", std::to_string(defaultValue));
    return defaultValue;
}

bool Settings::GetBool(std::string_view key, bool defaultValue)
{
    const std::string* value = Lookup(key);
    if (!value)
        return defaultValue;
    if (const std::optional<bool> parsed = ParseBool(*value))
        return *parsed;
    ReportBadValue(key, *value, "a boolean", defaultValue ? "true" : "false");
    return defaultValue;
}

// Listed names must match exactly, case included, while the built-in words match anywhere in the
// lower-cased key: "Login.Token" is secret, and so is "compass.size" because it contains "pass".
bool Settings::IsSecret(std::string_view key)
{
    if (S().secretKeys.count(key) > 0)
        return true;
    std::string lower;
    for (char c : key)
        lower.push_back(Lower(c));
    for (std::string_view word : SECRET_WORDS)
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

// The mapping cannot be reversed: "ads.unit-id" and "ads.unit_id" both give
// VANTREL_SET_ADS_UNIT_ID. That is why the environment map is kept by variable name and Lookup
// converts the key instead.
std::string Settings::EnvironmentName(std::string_view key)
{
    std::string name(ENV_PREFIX);
    for (char c : key)
        name.push_back(IsAlnum(c) ? (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) : '_');
    return name;
}

void Settings::Clear()
{
    State& s = S();
    s.files.clear();
    s.environment.clear();
    s.overrides.clear();
    s.secretKeys.clear();
    s.warned.clear();
}

} // namespace eng
