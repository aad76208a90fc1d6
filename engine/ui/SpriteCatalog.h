#pragma once
// SpriteCatalog: what the toolkit knows of a sprite by name before any texture exists:
// its size in pixels, nine-slice border and pixels per unit. The sprite atlas fills it
// when it builds the sprites; tests and tools may fill it directly. Images refer to
// sprites by name, so an unknown name is simply a sprite of unknown size.
#include <glm/glm.hpp>

#include <string>
#include <string_view>

namespace eng {

struct SpriteInfo {
    glm::vec2 size{0.0f};      // pixels
    glm::vec4 border{0.0f};    // left, bottom, right, top, in pixels
    glm::vec2 pivot{0.5f};
    float pixelsPerUnit = 100.0f;
    // The sprite's bounds in world units (size / pixels per unit).
    glm::vec2 boundsSize() const { return pixelsPerUnit > 0.0f ? size / pixelsPerUnit : size; }
};

class SpriteCatalog {
public:
    static void Set(const std::string& name, const SpriteInfo& info);
    static const SpriteInfo* Find(std::string_view name);
    static void Remove(std::string_view name);
    static void Clear();
};

} // namespace eng
