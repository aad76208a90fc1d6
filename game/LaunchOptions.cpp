#include "game/LaunchOptions.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace {
// The whole text must be a decimal number within lo..hi: "12x" stops at the 'x' and fails. strtoll
// clamps a number too large for long long to the type's limit, which the range check then refuses
// as long as hi lies below it. out is written only on success.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}
// A C++ class name: a letter or '_', then letters, digits or '_'.
bool IsClassName(const std::string& s)
{
    // The cast is needed: isdigit and isalnum are undefined for negative values, which a plain
    // char can hold for bytes outside ASCII.
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

constexpr std::pair<const char*, ShotMomentKind> MOMENTS[] = {
    {"home", ShotMomentKind::Home}, {"aim", ShotMomentKind::Aim},   {"hit", ShotMomentKind::Hit},
    {"win", ShotMomentKind::Win},   {"loss", ShotMomentKind::Loss}, {"ad", ShotMomentKind::Ad},
};
constexpr const char* PAGE_PREFIX = "page:";
} // namespace

bool ParseShotMoment(const std::string& text, ShotMomentRequest& out, std::string& error)
{
    out = ShotMomentRequest{};
    out.text = text;
    for (const auto& [name, kind] : MOMENTS)
        if (text == name) {
            out.kind = kind;
            return true;
        }
    if (text.rfind(PAGE_PREFIX, 0) == 0) {
        out.pageClass = text.substr(std::string(PAGE_PREFIX).size());
        if (IsClassName(out.pageClass)) {
            out.kind = ShotMomentKind::Page;
            return true;
        }
        error = "--screenshot-at page:<Class> needs a page class name, got \"" + text + "\"";
        return false;
    }
    error = "--screenshot-at needs home, aim, hit, win, loss, ad or page:<Class>, got \"" + text + "\"";
    return false;
}

const char* LaunchUsage()
{
    return "usage: vantrel [--headless] [--frames N] [--data-dir DIR] [--seed S] [--set KEY=VALUE]...\n"
           "               [--autoplay[=MISS_RATE]] [--levels N] [--screenshot FILE [--screenshot-at MOMENT]]\n"
           "               [--tap NAME]... [--profile] [--record FILE | --replay FILE]\n"
           "  MOMENT: home, aim, hit, win, loss, ad or page:<Class>; NAME: a button's object name, NAME* a prefix\n";
}

bool ParseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. It is taken whatever it looks like, even with leading dashes.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--frames") {
            // If value() failed, its message is already in error and is kept; the option's own
            // message is for a number that did not parse. The comma expression sets error and then
            // returns false.
            if (!value(v) || !ParseInt(v, 0, 1LL << 40, n))
                return error = error.empty() ? "--frames needs a whole number >= 0" : error, false;
            out.frames = static_cast<int>(n);
        } else if (a == "--levels") {
            if (!value(v) || !ParseInt(v, 1, 1 << 30, n))
                return error = error.empty() ? "--levels needs a whole number >= 1" : error, false;
            out.levels = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v) || !ParseInt(v, 0, (1LL << 62), n))
                return error = error.empty() ? "--seed needs a whole number >= 0" : error, false;
            out.seed = static_cast<uint64_t>(n);
            out.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir))
                return false;
        } else if (a == "--set") {
            if (!value(v))
                return false;
            // The search comes first, so front() is not reached for an empty string. "=x" is
            // refused, while "KEY=" passes with an empty value.
            if (v.find('=') == std::string::npos || v.front() == '=')
                return error = "--set needs KEY=VALUE, got \"" + v + "\"", false;
            out.overrides.push_back(v);
        } else if (a == "--autoplay" || a.rfind("--autoplay=", 0) == 0) {
            out.autoplay = true;
            // "--autoplay" has 10 characters, so a longer argument has its '=' at index 10 and the
            // rate from 11 on: "--autoplay=0.25" gives "0.25".
            if (a.size() > 10) {
                char* end = nullptr;
                const std::string rate = a.substr(11);
                out.missRate = std::strtof(rate.c_str(), &end);
                // Written as a negated range so that NaN, which strtof accepts, is refused too:
                // both comparisons are false for it.
                if (rate.empty() || *end != '\0' || !(out.missRate >= 0.0f && out.missRate <= 1.0f))
                    return error = "--autoplay=MISS_RATE needs a rate from 0 to 1", false;
            }
        } else if (a == "--screenshot") {
            if (!value(out.screenshot))
                return false;
        } else if (a == "--screenshot-at") {
            if (!value(v))
                return false;
            if (!ParseShotMoment(v, out.screenshotAt, error))
                return false;
        } else if (a == "--tap") {
            if (!value(v))
                return false;
            if (v.empty() || v == "*")
                return error = "--tap needs a button name (NAME, or NAME* for a prefix)", false;
            out.taps.push_back(v);
        } else if (a == "--profile") {
            out.profile = true;
        } else if (a == "--record") {
            if (!value(out.record))
                return false;
        } else if (a == "--replay") {
            if (!value(out.replay))
                return false;
        } else {
            error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    if (!out.record.empty() && !out.replay.empty())
        return error = "--record and --replay cannot be combined", false;
    if (out.screenshotAt.kind != ShotMomentKind::None && out.screenshot.empty())
        return error = "--screenshot-at needs --screenshot FILE", false;
    return true;
}
