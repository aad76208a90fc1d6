#pragma once
// Layout faults of shipped levels that play reports today as content faults (lines
// with "(LevelN) object \"name\""). Each is a fault of the level file, not of play:
// remove its entry when the level is mended. A fault line of any other object fails
// the tests that play the shipped levels.
#include <array>
#include <string>
#include <string_view>

namespace playtest {

struct KnownContentFault {
    const char* level;  // the level file's name
    const char* object; // the object's name in it
    const char* fault;  // what play sees
};

// None today: every shipped layout plays clean.
inline constexpr std::array<KnownContentFault, 0> KNOWN_CONTENT_FAULTS{};

// The entry a fault line names, or none.
inline const KnownContentFault* FindKnownContentFault(std::string_view line)
{
    for (const KnownContentFault& f : KNOWN_CONTENT_FAULTS)
        if (line.find("(" + std::string(f.level) + ") object \"" + f.object + "\"") != std::string_view::npos)
            return &f;
    return nullptr;
}

} // namespace playtest
