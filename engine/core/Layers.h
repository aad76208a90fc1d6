#pragma once
// Named object layers (0..31). The defaults mirror the usual engine set; the game's
// own names come from assets/layers.json ({"layers": [{"layer": 8, "name": "Player"}]}),
// read on first use, so that scene files can name layers before any system starts.
// The physics collision matrix refers to them by name.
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
    // Reads the layer table file again (tests that switch the asset folder).
    static void Reload();
};

} // namespace eng
