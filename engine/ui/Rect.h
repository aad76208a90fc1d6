#pragma once
// Rect: an axis-aligned rectangle by its minimum corner and size, in whatever 2D space
// its owner says (a RectTransform's local space, screen pixels).
#include <glm/glm.hpp>

namespace eng {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Rect() = default;
    Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static Rect MinMax(const glm::vec2& min, const glm::vec2& max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    glm::vec2 position() const { return {x, y}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }

    // Minimum edges inclusive, maximum edges exclusive, so that two rectangles sharing an
    // edge never both contain a point on it.
    bool Contains(const glm::vec2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

    bool operator==(const Rect&) const = default;
};

} // namespace eng
