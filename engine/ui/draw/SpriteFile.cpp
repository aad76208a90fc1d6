#include "engine/ui/draw/SpriteFile.h"

#include "engine/core/Json.h"
#include "engine/ui/RichTextParser.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace eng {

namespace {

using nlohmann::json;

// Thrown while reading one sprite; becomes one error line naming the sprite.
struct SpriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Kept apart from the atlas constants: a change to SpriteAtlas::MAX_SIZE or PADDING has to be
// repeated here.
constexpr int MAX_SPRITE_SIDE = 2044; // fits a 2048 atlas with its padding

// A field newly read in ReadShape must be added here too, or it is refused as unknown. The list is
// shared by the shape kinds, so a known field that a kind does not use, such as "count" on a
// circle, passes without a message.
const std::unordered_set<std::string_view>& ShapeKeys()
{
    static const std::unordered_set<std::string_view> keys = {
        "shape", "center", "size", "radius", "corners", "innerRadius", "width", "angles", "count", "points",
        "shapes", "rotation", "mirrorX", "polar", "grow", "outline", "smooth"};
    return keys;
}

// Accepted beside the shape fields on a layer's outermost shape, and alone on a layer without a
// shape. Shapes nested in "shapes" may not carry them, not even "comment".
const std::unordered_set<std::string_view>& LayerKeys()
{
    static const std::unordered_set<std::string_view> keys = {"color", "gradient", "opacity", "soft", "offset", "blend", "comment"};
    return keys;
}

float Number(const json& j, const char* key)
{
    if (!j.is_number())
        throw SpriteError(std::string("\"") + key + "\" must be a number");
    const float v = j.get<float>();
    // A value such as 1e300 is valid JSON but too large for a float, so it is caught after the
    // conversion. Range checks further on can rely on never seeing NaN or infinity.
    if (!std::isfinite(v))
        throw SpriteError(std::string("\"") + key + "\" must be finite");
    return v;
}

glm::vec2 Vec2(const json& j, const char* key)
{
    if (!j.is_array() || j.size() != 2)
        throw SpriteError(std::string("\"") + key + "\" must be [x, y]");
    return glm::vec2(Number(j[0], key), Number(j[1], key));
}

glm::vec4 Color(const json& j, const char* key)
{
    glm::vec4 c(1.0f);
    // The type test comes first because get<std::string>() would throw the JSON library's own
    // exception on a number or a list.
    if (!j.is_string() || !RichTextParser::ParseColor(j.get<std::string>(), c))
        throw SpriteError(std::string("\"") + key + "\" must be a colour like \"#RRGGBBAA\"");
    return c;
}

ShapeKind Kind(const std::string& name)
{
    // Matching is case-sensitive. A new kind needs an entry here and a case in the switch of
    // ReadShape.
    static const std::pair<const char*, ShapeKind> kinds[] = {
        {"circle", ShapeKind::Circle},     {"ellipse", ShapeKind::Ellipse},     {"box", ShapeKind::Box},
        {"ring", ShapeKind::Ring},         {"arc", ShapeKind::Arc},             {"segment", ShapeKind::Segment},
        {"polygon", ShapeKind::Polygon},   {"star", ShapeKind::Star},           {"heart", ShapeKind::Heart},
        {"union", ShapeKind::Union},       {"subtract", ShapeKind::Subtract},   {"intersect", ShapeKind::Intersect}};
    for (const auto& [text, kind] : kinds)
        if (name == text)
            return kind;
    throw SpriteError("unknown shape \"" + name + "\"");
}

// Calls itself for the children of union, subtract and intersect. isLayer is true only for the
// call from ReadLayer, where layer fields sit in the same object as the shape's.
ShapeNode ReadShape(const json& j, bool isLayer)
{
    if (!j.is_object())
        throw SpriteError("a shape must be an object");
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        if (!ShapeKeys().count(key) && !(isLayer && LayerKeys().count(key)))
            throw SpriteError("unknown field \"" + key + "\"");
    }
    // Looking up a missing key with [] on a const json object is undefined behaviour, so lookups
    // here follow a contains() test.
    if (!j.contains("shape") || !j["shape"].is_string())
        throw SpriteError("a shape needs \"shape\"");
    ShapeNode n;
    n.kind = Kind(j["shape"].get<std::string>());
    // For optional fields: when the key is absent, out keeps the default it already has.
    auto num = [&](const char* key, float& out) {
        if (j.contains(key))
            out = Number(j[key], key);
    };
    // For required fields; the message names the shape kind, so it may only be used once "shape"
    // has been checked.
    auto need = [&](const char* key, float& out) {
        if (!j.contains(key))
            throw SpriteError(std::string("shape \"") + j["shape"].get<std::string>() + "\" needs \"" + key + "\"");
        out = Number(j[key], key);
    };
    if (j.contains("center"))
        n.center = Vec2(j["center"], "center");
    num("rotation", n.rotation);
    num("grow", n.grow);
    num("outline", n.outline);
    num("smooth", n.smooth);
    if (j.contains("mirrorX")) {
        if (!j["mirrorX"].is_boolean())
            throw SpriteError("\"mirrorX\" must be true or false");
        n.mirrorX = j["mirrorX"].get<bool>();
    }
    if (j.contains("polar")) {
        float polar = 0.0f;
        num("polar", polar);
        // The range is tested before the conversion to int, which drops any fraction: 6.9 is
        // stored as 6.
        if (polar < 0.0f || polar > 360.0f)
            throw SpriteError("\"polar\" must be 0 to 360");
        n.polar = static_cast<int>(polar);
    }
    // Read ahead of the switch, because the segment and polygon cases check how many points were
    // collected.
    if (j.contains("points")) {
        const json& pts = j["points"];
        if (!pts.is_array())
            throw SpriteError("\"points\" must be a list of [x, y]");
        for (const json& p : pts)
            n.points.push_back(Vec2(p, "points"));
    }

    switch (n.kind) {
    case ShapeKind::Circle: need("radius", n.radius); break;
    case ShapeKind::Ellipse:
        if (!j.contains("size"))
            throw SpriteError("shape \"ellipse\" needs \"size\"");
        // The file gives full width and height but an ellipse stores half of them: [20, 10]
        // becomes (10, 5). Box and heart keep the size as written.
        n.size = Vec2(j["size"], "size") * 0.5f;
        break;
    case ShapeKind::Box:
        if (!j.contains("size"))
            throw SpriteError("shape \"box\" needs \"size\"");
        n.size = Vec2(j["size"], "size");
        // "corners" wins when both are given, and "radius" is then not read. Otherwise one radius
        // serves for four corners, with 0, meaning square corners, as the default.
        if (j.contains("corners")) {
            const json& c = j["corners"];
            if (!c.is_array() || c.size() != 4)
                throw SpriteError("\"corners\" must be [topRight, bottomRight, topLeft, bottomLeft]");
            n.corners = glm::vec4(Number(c[0], "corners"), Number(c[1], "corners"), Number(c[2], "corners"), Number(c[3], "corners"));
        } else {
            float r = 0.0f;
            num("radius", r);
            n.corners = glm::vec4(r);
        }
        break;
    case ShapeKind::Ring:
        need("radius", n.radius);
        need("width", n.width);
        break;
    case ShapeKind::Arc:
        need("radius", n.radius);
        need("width", n.width);
        if (!j.contains("angles"))
            throw SpriteError("shape \"arc\" needs \"angles\"");
        n.angles = Vec2(j["angles"], "angles");
        break;
    case ShapeKind::Segment:
        need("width", n.width);
        if (n.points.size() < 2)
            throw SpriteError("shape \"segment\" needs at least 2 \"points\"");
        break;
    case ShapeKind::Polygon:
        if (n.points.size() < 3)
            throw SpriteError("shape \"polygon\" needs at least 3 \"points\"");
        break;
    case ShapeKind::Star: {
        need("radius", n.radius);
        need("innerRadius", n.innerRadius);
        // Five points unless the file says otherwise. A fraction is cut off after the range check,
        // so 5.9 gives 5.
        float count = 5.0f;
        num("count", count);
        if (count < 2.0f || count > 64.0f)
            throw SpriteError("\"count\" must be 2 to 64");
        n.count = static_cast<int>(count);
        break;
    }
    case ShapeKind::Heart:
        if (!j.contains("size"))
            throw SpriteError("shape \"heart\" needs \"size\"");
        n.size = Vec2(j["size"], "size");
        break;
    case ShapeKind::Union:
    case ShapeKind::Subtract:
    case ShapeKind::Intersect: {
        if (!j.contains("shapes") || !j["shapes"].is_array() || j["shapes"].empty())
            throw SpriteError("shape \"" + j["shape"].get<std::string>() + "\" needs a list \"shapes\"");
        // Children are kept in file order. Passing false makes a colour or blend mode on a child
        // an error.
        for (const json& c : j["shapes"])
            n.children.push_back(ReadShape(c, false));
        break;
    }
    }
    return n;
}

// Writes straight into the layer. If it throws halfway, the partly filled layer is lost along with
// its sprite, so no cleanup is needed.
void ReadGradient(const json& g, SpriteLayer& layer)
{
    if (!g.is_object())
        throw SpriteError("\"gradient\" must be an object");
    // Linear is assumed when "type" is absent. A "type" that is not a string makes value() throw
    // the JSON library's own type error, which Parse catches.
    const std::string type = g.value("type", std::string("linear"));
    if (type == "linear") {
        layer.paint = PaintKind::Linear;
        if (!g.contains("from") || !g.contains("to"))
            throw SpriteError("a linear gradient needs \"from\" and \"to\"");
        layer.from = Vec2(g["from"], "from");
        layer.to = Vec2(g["to"], "to");
    } else if (type == "radial") {
        layer.paint = PaintKind::Radial;
        // A radial gradient keeps its centre in from, the field that holds the start point of a
        // linear one. Without "center" the default stays.
        if (g.contains("center"))
            layer.from = Vec2(g["center"], "center");
        if (!g.contains("radius"))
            throw SpriteError("a radial gradient needs \"radius\"");
        layer.radius = Number(g["radius"], "radius");
    } else {
        throw SpriteError("unknown gradient type \"" + type + "\"");
    }
    // At least two stops are also what keeps the division by size() - 1 below from dividing by
    // zero.
    if (!g.contains("stops") || !g["stops"].is_array() || g["stops"].size() < 2)
        throw SpriteError("a gradient needs at least 2 \"stops\"");
    const json& stops = g["stops"];
    for (size_t i = 0; i < stops.size(); ++i) {
        GradientStop s;
        // A stop is either [position, colour] or just a colour, which is spaced by its index:
        // three plain colours land at 0, 0.5 and 1. The forms can be mixed, but a plain colour
        // still uses its index, so [0.8, colour] followed by two plain ones fails the order check
        // at 0.5.
        if (stops[i].is_array() && stops[i].size() == 2) {
            s.t = Number(stops[i][0], "stops");
            s.color = Color(stops[i][1], "stops");
        } else {
            s.t = static_cast<float>(i) / static_cast<float>(stops.size() - 1);
            s.color = Color(stops[i], "stops");
        }
        // Equal positions are allowed; only a step backwards is refused.
        if (!layer.stops.empty() && s.t < layer.stops.back().t)
            throw SpriteError("gradient stops must be in order");
        layer.stops.push_back(s);
    }
}

SpriteLayer ReadLayer(const json& j)
{
    if (!j.is_object())
        throw SpriteError("a layer must be an object");
    SpriteLayer layer;
    if (j.contains("shape")) {
        layer.hasShape = true;
        layer.shape = ReadShape(j, true);
    } else {
        // ReadShape checks the field names when there is a shape. Without one it is not called, so
        // the check is done here, and shape fields such as "radius" are refused.
        for (const auto& item : j.items())
            if (!LayerKeys().count(item.key()))
                throw SpriteError("unknown field \"" + item.key() + "\" (a layer without \"shape\" fills the sprite)");
    }
    if (j.contains("color"))
        layer.color = Color(j["color"], "color");
    if (j.contains("gradient"))
        ReadGradient(j["gradient"], layer);
    // Out-of-range values are pulled in rather than refused: 1.5 becomes 1.
    if (j.contains("opacity"))
        layer.opacity = std::clamp(Number(j["opacity"], "opacity"), 0.0f, 1.0f);
    // A given value is raised to at least 0.01, so zero and negative numbers never reach the
    // layer.
    if (j.contains("soft"))
        layer.soft = std::max(Number(j["soft"], "soft"), 0.01f);
    if (j.contains("offset"))
        layer.offset = Vec2(j["offset"], "offset");
    if (j.contains("blend")) {
        // A value that is not a string ends in the same error as an unknown word, instead of a
        // type error from the library.
        const std::string blend = j["blend"].is_string() ? j["blend"].get<std::string>() : std::string();
        if (blend == "over")
            layer.blend = BlendMode::Over;
        else if (blend == "atop")
            layer.blend = BlendMode::Atop;
        else if (blend == "erase")
            layer.blend = BlendMode::Erase;
        else
            throw SpriteError("\"blend\" must be \"over\", \"atop\" or \"erase\"");
    }
    return layer;
}

// Expects an object whose name Parse has already checked. The label is stored as the sprite's
// file, so that later messages from the atlas can name it.
SpriteDesc ReadSprite(const json& j, const std::string& name, const std::string& label)
{
    static const std::unordered_set<std::string_view> keys = {"name", "size", "border", "aliases", "layers", "comment"};
    for (const auto& item : j.items())
        if (!keys.count(item.key()))
            throw SpriteError("unknown field \"" + item.key() + "\"");
    SpriteDesc s;
    s.name = name;
    s.file = label;
    if (!j.contains("size"))
        throw SpriteError("needs \"size\"");
    const glm::vec2 size = Vec2(j["size"], "size");
    // Comparing with floor() refuses fractions such as 32.5. Whole numbers up to 2044 are exact in
    // a float, so the conversion to int below loses nothing.
    if (size.x < 1.0f || size.y < 1.0f || size.x > MAX_SPRITE_SIDE || size.y > MAX_SPRITE_SIDE || size != glm::floor(size))
        throw SpriteError("\"size\" must be whole pixels from 1 to " + std::to_string(MAX_SPRITE_SIDE));
    s.size = glm::ivec2(size);
    if (j.contains("border")) {
        const json& b = j["border"];
        // A single number sets the four sides alike.
        if (b.is_number())
            s.border = glm::vec4(Number(b, "border"));
        else if (b.is_array() && b.size() == 4)
            s.border = glm::vec4(Number(b[0], "border"), Number(b[1], "border"), Number(b[2], "border"), Number(b[3], "border"));
        else
            throw SpriteError("\"border\" must be a number or [left, bottom, right, top]");
        // Opposite sides are added up, x with z and y with w. A 32x32 sprite may have a border of
        // 16, since 16 + 16 = 32, but 17 gives 34 and is refused.
        if (glm::any(glm::lessThan(s.border, glm::vec4(0.0f))) || s.border.x + s.border.z > size.x || s.border.y + s.border.w > size.y)
            throw SpriteError("\"border\" does not fit the sprite");
    }
    if (j.contains("aliases")) {
        if (!j["aliases"].is_array())
            throw SpriteError("\"aliases\" must be a list of names");
        // Only the form is checked here. Names that clash with other sprites are found in
        // SpriteAtlas::Build, which sees the files together.
        for (const json& a : j["aliases"]) {
            if (!a.is_string() || a.get<std::string>().empty())
                throw SpriteError("\"aliases\" must be a list of names");
            s.aliases.push_back(a.get<std::string>());
        }
    }
    if (j.contains("layers")) {
        if (!j["layers"].is_array())
            throw SpriteError("\"layers\" must be a list");
        for (size_t i = 0; i < j["layers"].size(); ++i) {
            // Adds the layer's index, counted from 0, on the way out. With the prefix from Parse a
            // message reads: file, sprite name, "layer 2", then the problem.
            try {
                s.layers.push_back(ReadLayer(j["layers"][i]));
            } catch (const SpriteError& e) {
                throw SpriteError("layer " + std::to_string(i) + ": " + e.what());
            }
        }
    }
    return s;
}

} // namespace

SpriteFile::Result SpriteFile::Parse(std::string_view text, const std::string& label)
{
    Result result;
    json root;
    if (std::string error; !eng::ParseJson(text, root, error)) {
        result.errors.push_back(label + ": not valid JSON (" + error + ")");
        return result;
    }
    if (!root.is_object() || !root.contains("sprites") || !root["sprites"].is_array()) {
        result.errors.push_back(label + ": needs a list \"sprites\"");
        return result;
    }
    for (const auto& item : root.items())
        if (item.key() != "sprites" && item.key() != "inline" && item.key() != "comment")
            result.errors.push_back(label + ": unknown field \"" + item.key() + "\"");
    if (root.contains("inline")) {
        const json& list = root["inline"];
        bool ok = list.is_array();
        for (size_t i = 0; ok && i < list.size(); ++i)
            ok = list[i].is_string();
        if (ok)
            result.inlineSprites = list.get<std::vector<std::string>>();
        else
            result.errors.push_back(label + ": \"inline\" must be a list of sprite names");
    }
    const json& sprites = root["sprites"];
    for (size_t i = 0; i < sprites.size(); ++i) {
        const json& j = sprites[i];
        std::string name;
        if (j.is_object() && j.contains("name") && j["name"].is_string())
            name = j["name"].get<std::string>();
        if (name.empty()) {
            result.errors.push_back(label + ": sprite " + std::to_string(i) + " has no \"name\"");
            continue;
        }
        if (name.find('#') != std::string::npos) {
            result.errors.push_back(label + ": sprite \"" + name + "\": '#' is kept for run-time borders");
            continue;
        }
        try {
            result.sprites.push_back(ReadSprite(j, name, label));
        } catch (const std::exception& e) {
            result.errors.push_back(label + ": sprite \"" + name + "\": " + e.what());
        }
    }
    return result;
}

} // namespace eng
