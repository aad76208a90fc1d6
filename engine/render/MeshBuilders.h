#pragma once
// Procedural meshes for the low-poly look: plain functions that return a finished mesh
// (normals, uv, bounds). Sizes are in world units; `flat` gives faceted normals.
// Inputs are sanitised (counts clamped to sensible ranges, negative sizes made
// positive); MeshDef validates designer data with messages before building.
#include "engine/render/Mesh.h"

#include <string>
#include <vector>

namespace eng {

// A surface of revolution around +y: the profile's (radius, height) points from the
// bottom up, turned through `segments` steps. Bottles are lathes.
struct LatheDef {
    std::vector<glm::vec2> profile;
    int segments = 16;        // 3..256
    bool capped = true;       // discs close the bottom and top where their radius is above 0
    float creaseAngle = 40.0f; // degrees; profile corners sharper than this get a hard edge
    bool flat = false;
};
MeshPtr BuildLathe(const LatheDef& def, std::string name = "Lathe");
MeshPtr BuildLathe(std::vector<glm::vec2> profile, int segments, bool capped, bool flat = false);

// A bottle cap sitting on y = 0, closed underneath: a skirt whose rim carries `ridges`
// flutes (crown) or ribs (screw) of the given depth, and a slightly domed top.
struct CapDef {
    float radius = 0.07f;
    float height = 0.035f;
    int ridges = 21;
    float ridgeDepth = 0.006f;
    bool flat = true;
    static CapDef Crown() { return CapDef{}; }
    static CapDef Screw() { return CapDef{0.07f, 0.07f, 24, 0.0035f, true}; }
};
MeshPtr BuildCrownCap(const CapDef& def = CapDef::Crown());
MeshPtr BuildScrewCap(const CapDef& def = CapDef::Screw());

// Centred on the origin unless said otherwise.
MeshPtr BuildBox(const glm::vec3& size);
// A box with chamfered edges and corners (bevel: the chamfer's width on each face).
MeshPtr BuildPlank(const glm::vec3& size, float bevel);
// Axis along y.
MeshPtr BuildCylinder(float radius, float height, int segments, bool flat = false);
// Base at y = -height / 2, tip at +height / 2.
MeshPtr BuildCone(float radius, float height, int segments, bool flat = false);
// Icosphere: 20 faces at 0 subdivisions, four times as many per step (0..5).
MeshPtr BuildSphere(float radius, int subdivisions, bool flat = false);
// Lying flat (its hole along y); radius to the tube's centre.
MeshPtr BuildTorus(float radius, float tubeRadius, int segments, int sides, bool flat = false);
// A flat annulus in the xz plane facing +y; innerRadius 0 gives a disc.
MeshPtr BuildRing(float innerRadius, float outerRadius, int segments);
// In the xy plane facing -z, towards a camera looking along +z; uv (0, 0) at bottom left.
MeshPtr BuildQuad(const glm::vec2& size);

} // namespace eng
