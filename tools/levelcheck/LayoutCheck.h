#pragma once
// LayoutCheck: plays a level template in the real game scene, headless, the way a
// careful player would (every stop on the centre of a circle), and reports what makes a
// layout unfair:
// - colliders that overlap when play starts (the solver would push them apart and may
//   knock a cap off before any kick);
// - a circle outside the aim's sweep at the framing the play camera really has (no stop
//   can land in it);
// - an object whose cap the character's strike never touches from where it stands.
// Nothing here copies the game's numbers: the stand spot, the camera, the sweep range,
// the character's kick and the contacts all come from the game's own components.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace levelcheck {

struct LayoutOptions {
    // Screens the framing is checked on: 9:16 (the game's default) and a tall phone.
    std::vector<glm::ivec2> screens{{540, 960}, {540, 1170}};
    uint64_t seed = 1;
    // A random layout draws a few of its objects; it is played this many times, each
    // with a fresh draw, so that every object is likely to be checked once.
    int randomDraws = 6;
};

// Contacts deeper than this when play starts count as an overlap (metres). A wide
// cylinder standing exactly on a box reports up to 4 mm (the shapes' collision margin);
// a layout that really overlaps reports its depth.
constexpr float OVERLAP_TOLERANCE = 0.005f;

// What a check found, one line each ("<file>: object \"<path>\": <what>"). Problems
// are the layout's faults; notes are what the play's own rules did to a layout that is
// sound (a character moved off its spot by the stand rule), worth a look but no fault.
struct Findings {
    std::vector<std::string> problems;
    std::vector<std::string> notes;
};

// The template file (a level's .json file) played in the game scene. label names the
// file in messages ("Levels/Level7.json"). The engine is reset before and after.
Findings CheckLayout(const std::string& jsonFile, const std::string& label, const LayoutOptions& options = {});

// The data checks (TqLevelChecker) and then, when they pass and layouts is set, the
// layout checks of a level file anywhere on disk (a draft, a test's fixture); the
// templates it uses still come from the asset folder.
Findings CheckFile(const std::string& jsonFile, const std::string& label, bool layouts = true,
                   const LayoutOptions& options = {});

} // namespace levelcheck
