#pragma once
// SpriteShapes: the vector art of generated sprites. A sprite is a stack of layers; each
// layer paints one shape (a tree of signed distance primitives joined by union,
// subtraction and intersection) with a colour or a gradient and an anti-aliased edge.
// Coordinates are pixels from the sprite's centre, y up. Distances are negative inside.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

enum class ShapeKind {
    Circle,    // center, radius
    Ellipse,   // center, size (half axes)
    Box,       // center, size (full), corners (radii: top-right, bottom-right, top-left, bottom-left)
    Ring,      // center, radius, width
    Arc,       // center, radius, width, angles [from, to] in degrees counter-clockwise from +x
    Segment,   // points [a, b], width (a capsule)
    Polygon,   // points (any simple polygon, either winding)
    Star,      // center, count, radius, innerRadius
    Heart,     // center, size.y (height from tip to top of the lobes)
    Union,     // children; smooth > 0 blends them
    Subtract,  // first child minus the others
    Intersect, // children
};

struct ShapeNode {
    ShapeKind kind = ShapeKind::Circle;
    glm::vec2 center{0.0f};
    glm::vec2 size{0.0f};
    glm::vec4 corners{0.0f};
    glm::vec2 angles{0.0f, 360.0f};
    float radius = 0.0f;
    float innerRadius = 0.0f;
    float width = 0.0f;
    int count = 5;
    std::vector<glm::vec2> points;
    std::vector<ShapeNode> children;
    // Modifiers. center moves the node's frame and rotation turns it (degrees,
    // counter-clockwise). mirrorX adds the mirror image across a y axis and polar that
    // many copies evenly turned about an origin (the copy centred on +y is the one
    // described): for a primitive about the origin of the frame it is placed in, for a
    // group about the group's own centre. grow pushes the edge outwards; outline keeps
    // only a stroke of that width centred on the edge; smooth blends a union's children.
    float rotation = 0.0f;
    bool mirrorX = false;
    int polar = 0;
    float grow = 0.0f;
    float outline = 0.0f;
    float smooth = 0.0f;

    // Signed distance in pixels at p (sprite coordinates).
    float Distance(glm::vec2 p) const;
};

struct GradientStop {
    float t = 0.0f;
    glm::vec4 color{1.0f}; // straight alpha
};

enum class PaintKind { Solid, Linear, Radial };
enum class BlendMode {
    Over,  // normal painting
    Atop,  // paints only where the layers below are, keeping their alpha (shading, highlights)
    Erase, // cuts the shape out of the layers below
};

struct SpriteLayer {
    bool hasShape = false; // false: the layer covers the whole sprite
    ShapeNode shape;
    PaintKind paint = PaintKind::Solid;
    glm::vec4 color{1.0f}; // straight alpha
    glm::vec2 from{0.0f};  // linear: from -> to; radial: centre, and from + (radius, 0)
    glm::vec2 to{0.0f};
    float radius = 0.0f;
    std::vector<GradientStop> stops;
    float opacity = 1.0f;
    float soft = 1.5f; // width of the edge ramp in pixels; larger values blur
    glm::vec2 offset{0.0f};
    BlendMode blend = BlendMode::Over;

    // Premultiplied colour of the paint at p (before opacity and edge coverage).
    glm::vec4 ColorAt(glm::vec2 p) const;
};

struct SpriteDesc {
    std::string name;
    std::string file; // the description file, for messages
    glm::ivec2 size{0};
    glm::vec4 border{0.0f}; // left, bottom, right, top
    std::vector<std::string> aliases;
    std::vector<SpriteLayer> layers;
};

// Draws a sprite into rgba (size.x * size.y * 4 bytes, rows bottom-up, premultiplied).
void RasterizeSprite(const SpriteDesc& sprite, std::vector<uint8_t>& rgba);

} // namespace eng
