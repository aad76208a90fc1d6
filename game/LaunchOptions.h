#pragma once
// The command line of the vantrel executable.
#include <cstdint>
#include <string>
#include <vector>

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
    std::string record;
    std::string replay;
    bool help = false;
};

// Parses argv; on a bad argument returns false with a message in error.
bool ParseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error);
const char* LaunchUsage();
