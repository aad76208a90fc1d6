#pragma once
// Named object layers (0..31). The defaults mirror the usual engine set; games add
// their own names (the physics collision matrix refers to them by name).
#include <string>
#include <string_view>

namespace eng {

class Layers {
public:
    static constexpr int COUNT = 32;
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    static bool Define(int layer, std::string name);
};

} // namespace eng
