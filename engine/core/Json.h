#pragma once
// The one JSON reader for data files: bounded nesting, numbers that fit a float, and
// errors that say where ("line 3, column 7: ...") without quoting the text (a settings
// file may hold secrets). nlohmann's own parse reports number overflow without a place
// and its users recurse over the tree, so every loader goes through here.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

struct JsonOptions {
    bool comments = false;        // "//" and "/* */" comments, for files designers annotate
    int maxDepth = 128;           // arrays and objects inside each other; the assets use < 30
    std::size_t maxBytes = 64u << 20;
    // Numbers with a fraction or exponent beyond this are refused: the default is what a
    // float holds; readers that convert numbers to integers need 2^31.
    double maxFloat = 3.4028234663852886e38;
};

// false with error set on anything but a well-formed document within the limits.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error, const JsonOptions& options = {});

// A number that fits the target exactly (integers) or finitely (floats); false for
// anything else, including a number of another kind out of range.
bool JsonFloat(const nlohmann::json& value, float& out);
bool JsonInt(const nlohmann::json& value, int& out);

} // namespace eng
