#pragma once
// Layout faults of shipped levels that play reports today as content faults (lines
// with "(LevelN) object \"name\""). Each is a fault of the level file, not of play:
// remove its entry when the level is mended. A fault line of any other object fails
// the tests that play the shipped levels.
#include <string>
#include <string_view>

namespace playtest {

struct KnownContentFault {
    const char* level;  // the level file's name
    const char* object; // the object's name in it
    const char* fault;  // what play sees
};

inline constexpr KnownContentFault KNOWN_CONTENT_FAULTS[] = {
    {"Level22", "O04_BottleClassic", "its cap is knocked off at rest, before anything is struck"},
    {"Level22", "O06_BottleFlask", "its cap is 1.6 m from where the character stands for its group"},
    {"Level22", "O07_BottleFlask", "its cap on the plank is out of reach once its group has moved"},
    {"Level25", "O05_BottleFlask", "its cap on the plank is 1.7 m from the stand spot; the feet reach 1.36 m"},
    {"Level39", "O08_BottleFlask", "its cap is knocked off at rest, before anything is struck"},
    {"Level40", "O06_BottleClassic", "its cap is at times 1.6 m from where the character stands"},
};

// The entry a fault line names, or none.
inline const KnownContentFault* FindKnownContentFault(std::string_view line)
{
    for (const KnownContentFault& f : KNOWN_CONTENT_FAULTS)
        if (line.find("(" + std::string(f.level) + ") object \"" + f.object + "\"") != std::string_view::npos)
            return &f;
    return nullptr;
}

} // namespace playtest
