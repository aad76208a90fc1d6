// pzsave: support tool for the encrypted save files.
//   pzsave encode [options] < record.json   writes the save file from a JSON object
//   pzsave decode [options]                 prints the record's JSON
// The pass phrase comes from the game's settings, as in the game; it is never printed.
#include "data/PzSaver.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* USAGE =
    "usage: pzsave encode|decode [options]\n"
    "\n"
    "  encode   read one JSON object on standard input and write it as the save file\n"
    "  decode   print the JSON text of the save file on standard output\n"
    "\n"
    "options:\n"
    "  --extension E    the file is \"pz_savedata\" + E (default: no extension)\n"
    "  --data-dir D     the game's data folder (default: the current folder)\n"
    "  --set KEY=VALUE  override a setting (repeatable), e.g. --set save.passphrase=...\n"
    "  --pretty         decode: indent the JSON\n"
    "  --help           this text\n"
    "\n"
    "The pass phrase is the setting save.passphrase, as in the game: settings.json in the\n"
    "asset folder (VANTREL_ASSETS), overridden by VANTREL_SET_SAVE_PASSPHRASE, overridden\n"
    "by --set. Exit status 0 on success, 1 on any failure, 2 on bad usage.\n";

// Filled by ParseArgs, then read by LoadSettings and the two commands. When help is set, parsing
// stopped early, so the other fields may be incomplete and unchecked.
struct Options {
    std::string command;
    std::string extension;
    std::string dataDir = ".";
    std::vector<std::string> overrides; // KEY=VALUE
    bool pretty = false;
    bool help = false;
};

// Returns the exit status, so a caller can report and leave in one statement. Messages go to
// standard error, which keeps standard output for the decoded JSON.
int Fail(const std::string& message)
{
    std::cerr << "pzsave: " << message << "\n";
    return 1;
}

// Status 2 marks a bad command line, as opposed to the 1 that Fail gives for work that went wrong.
int UsageError(const std::string& message)
{
    std::cerr << "pzsave: " << message << "\n\n" << USAGE;
    return 2;
}

// Accepts "--name value" and "--name=value". Returns false with `error` set on bad usage.
bool ParseArgs(int argc, char** argv, Options& opts, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            opts.help = true;
            // Leaves at once: later arguments are not looked at and the checks after the loop are
            // skipped, so --help works without a command. A mistake before it is still reported
            // first.
            return true;
        }
        if (arg == "--pretty") {
            opts.pretty = true;
            continue;
        }
        // Past this point an option needs a value. An argument with a single dash, such as -x,
        // does not match and is treated as a command word.
        if (arg.rfind("--", 0) == 0) {
            // Splits at the first '=' only, so --set=a=b gives the name --set and the value a=b.
            // Without any '=', substr(0, npos) is the whole argument.
            const size_t eq = arg.find('=');
            const std::string_view name = arg.substr(0, eq);
            std::string value;
            if (eq != std::string_view::npos) {
                value = std::string(arg.substr(eq + 1));
            } else if (i + 1 < argc) {
                // The next argument is the value even if it starts with dashes; the increment
                // keeps the loop from reading it again.
                value = argv[++i];
            } else {
                error = std::string(name) + " needs a value";
                return false;
            }
            if (name == "--extension") {
                opts.extension = value;
            } else if (name == "--data-dir") {
                opts.dataDir = value;
            } else if (name == "--set") {
                const size_t sep = value.find('=');
                // An empty key is refused, but KEY= passes and stands for an empty value.
                if (sep == std::string::npos || sep == 0) {
                    error = "--set takes KEY=VALUE";
                    return false;
                }
                opts.overrides.push_back(value);
            } else {
                error = "unknown option " + std::string(name);
                return false;
            }
            continue;
        }
        if (!opts.command.empty()) {
            error = "one command only";
            return false;
        }
        opts.command = std::string(arg);
    }
    // Checked after the loop, so options may come before or after the command.
    if (opts.command.empty()) {
        error = "no command";
        return false;
    }
    if (opts.command != "encode" && opts.command != "decode") {
        error = "unknown command " + opts.command;
        return false;
    }
    // The extension is joined to the file name, where a separator would make it a path to another
    // folder.
    if (opts.extension.find_first_of("/\\") != std::string::npos) {
        error = "the extension may not hold a path separator";
        return false;
    }
    // Reached with --data-dir= and nothing after it, which replaces the default of the current
    // folder.
    if (opts.dataDir.empty()) {
        error = "--data-dir is empty";
        return false;
    }
    return true;
}

bool LoadSettings(const Options& opts, std::string& error)
{
    // A missing settings file is logged by Settings; the pass phrase may still come
    // from the environment or --set.
    eng::Settings::LoadDefault();
    // The order of these steps sets the precedence: the environment goes over the file, and the
    // --set values go over both.
    eng::Settings::ApplyEnvironment();
    for (const auto& keyEqualsValue : opts.overrides) {
        if (!eng::Settings::ApplyOverride(keyEqualsValue)) {
            // Shows only the key, since the value may be the pass phrase: a=b is reported as a=...
            error = "bad --set " + keyEqualsValue.substr(0, keyEqualsValue.find('=')) + "=...";
            return false;
        }
    }
    const std::string_view key = Pz::PzSaver::PASSWORD_SETTING;
    // Tested after all sources are applied, and before a command runs, so a missing phrase gets
    // its own message.
    if (eng::Settings::GetString(key).empty()) {
        error = "the setting " + std::string(key) + " is empty: set it in " + eng::Resources::AssetDir() +
                "/settings.json, in " + eng::Settings::EnvironmentName(key) + " or with --set " + std::string(key) +
                "=...";
        return false;
    }
    return true;
}

int Encode(const Options& opts)
{
    // Reads to the end of the input. The extra parentheses around the first argument keep this
    // from being parsed as a function declaration.
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    // ordered_json keeps the members in the order the caller wrote them.
    const auto json = nlohmann::ordered_json::parse(input, nullptr, false);
    // With exceptions turned off in parse, bad input comes back as a discarded value.
    if (json.is_discarded())
        return Fail("standard input is not JSON");
    // Valid JSON such as [1, 2] or 3 gets this far and is refused here.
    if (!json.is_object())
        return Fail("standard input is JSON but not an object; a save record is one JSON object");
    const std::string path = Pz::PzSaver::GetFilePath(opts.extension);
    // dump() without an indent writes compact JSON, so the white space of the input is not kept.
    if (!Pz::PzSaver::SaveJson(json.dump(), opts.extension))
        return Fail("nothing was written to " + path);
    return 0;
}

int Decode(const Options& opts)
{
    const std::string path = Pz::PzSaver::GetFilePath(opts.extension);
    // Asked first, so that a missing file is not reported as a wrong pass phrase.
    if (!Pz::PzSaver::IsExists(opts.extension))
        return Fail("no save file at " + path);
    const auto text = Pz::PzSaver::LoadJson(opts.extension);
    // An empty result does not tell a wrong phrase from a damaged file, so the message names both.
    if (!text)
        return Fail(path + " does not decipher with the configured pass phrase (or is damaged)");
    const auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
    // The parse runs even without --pretty, so the exit status also tells whether the text is
    // JSON. Text that is not is still printed, but with status 1.
    if (json.is_discarded()) {
        std::cout << *text << "\n";
        return Fail(path + " deciphers, but its text is not JSON (printed as it is)");
    }
    // Without --pretty the stored text is printed unchanged; with it, the parsed copy is indented
    // by two spaces and keeps its member order.
    std::cout << (opts.pretty ? json.dump(2) : *text) << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options opts;
    std::string error;
    if (!ParseArgs(argc, argv, opts, error))
        return UsageError(error);
    // Comes before the settings are loaded, so the help needs no pass phrase.
    if (opts.help) {
        std::cout << USAGE;
        return 0;
    }
    // Only warnings and errors reach the terminal; the tool prints its own messages.
    eng::Log::SetEnabled(false);
    if (!LoadSettings(opts, error))
        return Fail(error);
    // Must be set before Encode or Decode, which work on the save file in this folder.
    eng::Application::persistentDataPath = opts.dataDir;
    return opts.command == "encode" ? Encode(opts) : Decode(opts);
}
