#include "engine/core/Layers.h"

#include <array>

namespace eng {
namespace {
std::array<std::string, Layers::COUNT>& Names()
{
    static std::array<std::string, Layers::COUNT> names = [] {
        std::array<std::string, Layers::COUNT> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

int Layers::NameToLayer(std::string_view name)
{
    const auto& names = Names();
    for (int i = 0; i < COUNT; ++i)
        if (!names[static_cast<size_t>(i)].empty() && names[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer)
{
    static const std::string none;
    return layer >= 0 && layer < COUNT ? Names()[static_cast<size_t>(layer)] : none;
}

bool Layers::Define(int layer, std::string name)
{
    if (layer < 0 || layer >= COUNT || name.empty())
        return false;
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

} // namespace eng
