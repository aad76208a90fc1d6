#pragma once
// SpriteFile: reads one sprite description file (JSON, see README.md) into sprite
// descriptions. A broken sprite is reported and left out; the others are kept.
#include "engine/ui/draw/SpriteShapes.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SpriteFile {
public:
    struct Result {
        std::vector<SpriteDesc> sprites;
        std::vector<std::string> inlineSprites; // the file's "inline" list, in order
        std::vector<std::string> errors;        // one line each, naming the file and sprite
    };

    // label names the file in messages ("Sprites/ui.json").
    static Result Parse(std::string_view text, const std::string& label);
};

} // namespace eng
