#pragma once
// Build settings (ad unit ids, store links, package id, leaderboard id, pass phrase,
// hosts, start scene...) by dotted key, stored as text.
//
// Three layers, whatever order they are filled in: the value of the highest wins.
//   1. files (assets/settings.json): nested objects flatten to dotted keys;
//   2. the environment: VANTREL_SET_<KEY>, KEY = the setting key upper-cased with
//      every character other than a letter or digit turned into '_'
//      ("save.passphrase" -> VANTREL_SET_SAVE_PASSPHRASE);
//   3. overrides: "--set KEY=VALUE" and Set() from code.
//
// Secret keys: those listed in a file's top-level "secret_keys" array, plus every
// key whose lower-cased text contains "pass", "secret", "token", "credential" or
// "private". A false match only hides a value from the log; a missed one would leak
// it, hence the broad rule. Values of secret keys never reach the log.
// Main thread only.
#include <string>
#include <string_view>

namespace eng {

class Settings {
public:
    // Merges a JSON object file into the file layer (a later file wins key by key;
    // null removes a key). On any error (named with the file and the reason) nothing
    // is changed and false is returned.
    static bool LoadFile(const std::string& path);
    // The same for text already read; label names it in messages.
    static bool LoadText(std::string_view text, const std::string& label);
    // assets/settings.json, through Resources.
    static bool LoadDefault();
    // Takes a fresh snapshot of the VANTREL_SET_* variables.
    static void ApplyEnvironment();
    // "KEY=VALUE" (the value may be empty or hold '='); false, logged, if malformed.
    static bool ApplyOverride(std::string_view keyEqualsValue);
    static void Set(std::string_view key, std::string_view value);

    static bool Has(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // Unparsable values give the default and are logged once per key.
    static int GetInt(std::string_view key, int defaultValue = 0);         // decimal; an integral "60.0" is 60
    static float GetFloat(std::string_view key, float defaultValue = 0.0f); // finite decimal numbers
    static bool GetBool(std::string_view key, bool defaultValue = false);   // true/false, 1/0, yes/no, on/off
    static bool IsSecret(std::string_view key);

    // The name of the environment variable that overrides `key`.
    static std::string EnvironmentName(std::string_view key);
    // Forgets every layer, the secret list and which bad values were logged.
    static void Clear();
};

} // namespace eng
