#include "engine/render/MeshDef.h"

#include "engine/core/Reflect.h"
#include "engine/render/MeshBuilders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {
namespace {
// How far, in pixels, a coarser stand-in's silhouette may fall inside the mesh's.
constexpr float LATHE_MOST_SHORTFALL_PIXELS = 0.5f;
// Six significant digits, so 0.07 is written as 0.07 and values that differ only beyond the sixth
// digit produce the same text, and therefore the same key.
std::string Num(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.6g", static_cast<double>(v));
    return buf;
}
std::string Vec(const glm::vec3& v) { return Num(v.x) + "," + Num(v.y) + "," + Num(v.z); }

std::string Positive(const char* field, float v)
{
    // NaN needs the explicit test, because v <= 0 is false for it.
    if (!std::isfinite(v) || v <= 0.0f)
        return std::string("\"") + field + "\" must be a number above 0, got " + Num(v);
    return {};
}
std::string Range(const char* field, int v, int lo, int hi)
{
    // Both ends are allowed.
    if (v < lo || v > hi)
        return std::string("\"") + field + "\" must be from " + std::to_string(lo) + " to " + std::to_string(hi) +
               ", got " + std::to_string(v);
    return {};
}
} // namespace

const std::vector<std::string>& MeshDef::ShapeNames()
{
    // A new name here also needs a branch in Key, Check and Build. Without one it would pass
    // Check, and Build would return null with an empty error.
    static const std::vector<std::string> NAMES = {"lathe", "crown_cap", "screw_cap", "box",   "plank", "cylinder",
                                                   "cone",  "sphere",    "torus",     "ring", "quad"};
    return NAMES;
}

void MeshDef::Reflect(Fields& f)
{
    // These are the names that Check quotes in its messages, so a rename has to be made in both
    // places.
    f.Field("shape", shape);
    f.Field("size", size);
    f.Field("radius", radius);
    f.Field("innerRadius", innerRadius);
    f.Field("tubeRadius", tubeRadius);
    f.Field("height", height);
    f.Field("bevel", bevel);
    f.Field("segments", segments);
    f.Field("sides", sides);
    f.Field("subdivisions", subdivisions);
    f.Field("ridges", ridges);
    f.Field("ridgeDepth", ridgeDepth);
    f.Field("profile", profile);
    f.Field("capped", capped);
    f.Field("flat", flat);
}

// A sphere of radius 0.5 with 2 subdivisions gives "sphere|r0.5|sub2". Any further parameter that
// Build comes to use must be added to its branch, or different meshes would share one key.
std::string MeshDef::Key() const
{
    // Only the parameters the shape reads, so unrelated defaults do not split the cache.
    std::string k = shape + (flat ? "|flat" : "");
    if (shape == "lathe") {
        k += "|seg" + std::to_string(segments) + (capped ? "|capped" : "");
        for (const glm::vec2& p : profile)
            k += "|" + Num(p.x) + "," + Num(p.y);
    } else if (shape == "crown_cap" || shape == "screw_cap") {
        // ridges and ridgeDepth go in as written, so a value that asks for the default is keyed as
        // itself and not as the number Build puts in its place.
        k += "|r" + Num(radius) + "|h" + Num(height) + "|n" + std::to_string(ridges) + "|d" + Num(ridgeDepth);
    } else if (shape == "box" || shape == "quad") {
        k += "|s" + Vec(size);
    } else if (shape == "plank") {
        k += "|s" + Vec(size) + "|b" + Num(bevel);
    } else if (shape == "cylinder" || shape == "cone") {
        k += "|r" + Num(radius) + "|h" + Num(height) + "|seg" + std::to_string(segments);
    } else if (shape == "sphere") {
        k += "|r" + Num(radius) + "|sub" + std::to_string(subdivisions);
    } else if (shape == "torus") {
        k += "|r" + Num(radius) + "|t" + Num(tubeRadius) + "|seg" + std::to_string(segments) + "|sides" + std::to_string(sides);
    } else if (shape == "ring") {
        k += "|r" + Num(radius) + "|i" + Num(innerRadius) + "|seg" + std::to_string(segments);
    }
    return k;
}

std::string MeshDef::Check() const
{
    std::string e;
    // Keeps the earliest message only. Later checks still run, so they must cope with values that
    // have already failed.
    auto first = [&](std::string s) {
        if (e.empty())
            e = std::move(s);
    };
    const bool known = std::find(ShapeNames().begin(), ShapeNames().end(), shape) != ShapeNames().end();
    if (!known) {
        std::string list;
        for (const std::string& n : ShapeNames())
            list += (list.empty() ? "" : ", ") + n;
        // Returns at once, since an unknown shape has no rules to be checked against.
        return "\"shape\" " + (shape.empty() ? std::string("is missing") : "\"" + shape + "\" is unknown") + " (one of " + list + ")";
    }
    // A quad passes 2 here, so its unused third size may hold anything.
    auto sizeAxes = [&](int axes) {
        for (int i = 0; i < axes; ++i)
            first(Positive("size", size[i]));
    };
    if (shape == "lathe") {
        first(Range("segments", segments, 3, 256));
        if (profile.size() < 2)
            first("\"profile\" needs at least 2 (radius, height) points, got " + std::to_string(profile.size()));
        // A profile lying wholly on the axis would sweep out no surface, so at least one radius
        // has to be above 0.
        bool anyRadius = false;
        for (size_t i = 0; i < profile.size(); ++i) {
            const glm::vec2& p = profile[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0.0f)
                first("\"profile\"[" + std::to_string(i) + "] must be a radius of 0 or more and a height, got (" +
                      Num(p.x) + ", " + Num(p.y) + ")");
            anyRadius = anyRadius || p.x > 0.0f;
        }
        if (profile.size() >= 2 && !anyRadius)
            first("\"profile\" has no point off the axis: every radius is 0");
    } else if (shape == "crown_cap" || shape == "screw_cap") {
        first(Positive("radius", radius));
        first(Positive("height", height));
        // -1 stands for the preset's own ridge count; other negative numbers are refused.
        if (ridges != -1)
            first(Range("ridges", ridges, 0, 128));
        // A negative depth asks for the scaled default and is let through. With radius 0.07 the
        // largest accepted depth is 0.035.
        if (ridgeDepth >= 0.0f && ridgeDepth > radius * 0.5f)
            first("\"ridgeDepth\" must be at most half the radius, got " + Num(ridgeDepth));
    } else if (shape == "box" || shape == "plank") {
        sizeAxes(3);
        // There is no upper limit here because BuildPlank clamps the bevel to the box.
        if (shape == "plank" && (!std::isfinite(bevel) || bevel < 0.0f))
            first("\"bevel\" must be 0 or more, got " + Num(bevel));
    } else if (shape == "quad") {
        sizeAxes(2);
    } else if (shape == "cylinder" || shape == "cone") {
        first(Positive("radius", radius));
        first(Positive("height", height));
        first(Range("segments", segments, 3, 256));
    } else if (shape == "sphere") {
        first(Positive("radius", radius));
        first(Range("subdivisions", subdivisions, 0, 5));
    } else if (shape == "torus") {
        first(Positive("radius", radius));
        first(Positive("tubeRadius", tubeRadius));
        first(Range("segments", segments, 3, 256));
        first(Range("sides", sides, 3, 64));
    } else if (shape == "ring") {
        first(Positive("radius", radius));
        // Compared with radius even when that has just failed; the radius message came first and
        // is the one kept.
        if (!std::isfinite(innerRadius) || innerRadius < 0.0f || innerRadius >= radius)
            first("\"innerRadius\" must be from 0 up to below \"radius\", got " + Num(innerRadius));
        first(Range("segments", segments, 3, 256));
    }
    return e;
}

MeshPtr MeshDef::Build(std::string& error) const
{
    error = Check();
    if (!error.empty())
        return nullptr;
    if (shape == "lathe") {
        LatheDef def;
        def.profile = profile;
        def.segments = segments;
        def.capped = capped;
        def.flat = flat;
        MeshPtr mesh = BuildLathe(def);
        // Stand-ins turned through half and three quarters of the steps: a ring of k steps
        // falls short of its circle by r (1 - cos(pi / k)), kept under half a pixel.
        std::vector<Mesh::Detail> coarser;
        for (const int steps : {segments / 2, segments * 3 / 4}) {
            if (steps < 6 || steps >= segments)
                continue;
            LatheDef coarse = def;
            coarse.segments = steps;
            const float shortfall = 1.0f - std::cos(3.14159265f / static_cast<float>(steps));
            coarser.push_back({BuildLathe(coarse), LATHE_MOST_SHORTFALL_PIXELS / shortfall});
        }
        mesh->SetCoarser(std::move(coarser));
        return mesh;
    }
    if (shape == "crown_cap" || shape == "screw_cap") {
        const bool crown = shape == "crown_cap";
        CapDef def = crown ? CapDef::Crown() : CapDef::Screw();
        // Default ridge depth scales with the cap, so a bigger cap keeps its look.
        const float defaultDepthRatio = def.ridgeDepth / def.radius;
        def.radius = radius;
        def.height = height;
        def.ridges = ridges >= 0 ? ridges : def.ridges;
        def.ridgeDepth = ridgeDepth >= 0.0f ? ridgeDepth : radius * defaultDepthRatio;
        def.flat = true;
        return crown ? BuildCrownCap(def) : BuildScrewCap(def);
    }
    MeshPtr mesh;
    if (shape == "box")
        mesh = BuildBox(size);
    else if (shape == "plank")
        mesh = BuildPlank(size, bevel);
    else if (shape == "quad")
        mesh = BuildQuad(glm::vec2(size));
    else if (shape == "cylinder")
        mesh = BuildCylinder(radius, height, segments, flat);
    else if (shape == "cone")
        mesh = BuildCone(radius, height, segments, flat);
    else if (shape == "sphere")
        mesh = BuildSphere(radius, subdivisions, flat);
    else if (shape == "torus")
        mesh = BuildTorus(radius, tubeRadius, segments, sides, flat);
    else if (shape == "ring")
        mesh = BuildRing(innerRadius, radius, segments);
    return mesh;
}

} // namespace eng
