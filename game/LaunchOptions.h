#pragma once
// The command line of the vantrel executable.
#include <cstdint>
#include <string>
#include <vector>

// A moment of play to take the screenshot at (--screenshot-at).
enum class ShotMomentKind { None, Home, Aim, Hit, Win, Loss, Page, Ad };

struct ShotMomentRequest {
    ShotMomentKind kind = ShotMomentKind::None;
    std::string pageClass; // Page: the page's class name ("UISkins")
    std::string text;      // as written on the command line
};

// "home", "aim", "hit", "win", "loss", "ad" or "page:<Class>"; false with a message otherwise.
bool ParseShotMoment(const std::string& text, ShotMomentRequest& out, std::string& error);

struct LaunchOptions {
    bool headless = false;
    int frames = -1;             // -1: run until quit
    std::string dataDir;         // empty: the user's data folder
    uint64_t seed = 1;
    bool seedGiven = false;
    std::vector<std::string> overrides; // KEY=VALUE
    bool autoplay = false;
    float missRate = 0.0f;
    int levels = -1;
    std::string screenshot;
    ShotMomentRequest screenshotAt;   // none: the last frame
    std::vector<std::string> taps; // button names in order; "NAME*" matches a prefix
    bool profile = false;
    std::string record;
    std::string replay;
    bool help = false;
};

// Parses argv; on a bad argument returns false with a message in error.
bool ParseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error);
const char* LaunchUsage();
