#pragma once
// MeshDef: a procedural mesh as data: a shape name and its parameters. Mesh asset files
// (assets/meshes/<name>.json) and MeshFilter components both hold one; the same field
// list drives both, so a designer tunes a bottle the same way in either place.
//
//   { "shape": "lathe", "segments": 14, "profile": [[0.15, 0], [0.16, 0.05], ...] }
//   { "shape": "plank", "size": [2.4, 0.12, 0.5], "bevel": 0.03 }
#include "engine/render/Mesh.h"

#include <string>
#include <vector>

namespace eng {

class Fields;

struct MeshDef {
    std::string shape;               // "lathe", "crown_cap", "screw_cap", "box", "plank", "cylinder",
                                     // "cone", "sphere", "torus", "ring", "quad"; empty: none
    glm::vec3 size{1.0f};            // box, plank; quad uses x and y
    float radius = 0.5f;             // cylinder, cone, sphere, caps, torus (to the tube's centre), ring (outer)
    float innerRadius = 0.0f;        // ring's hole
    float tubeRadius = 0.1f;         // torus
    float height = 1.0f;             // cylinder, cone, caps
    float bevel = 0.05f;             // plank
    int segments = 16;               // steps around the axis
    int sides = 8;                   // torus tube steps
    int subdivisions = 1;            // sphere
    int ridges = -1;                 // caps: flutes or ribs; -1: the cap's own default
    float ridgeDepth = -1.0f;        // caps; below 0: the cap's own default
    std::vector<glm::vec2> profile;  // lathe: (radius, height) bottom to top
    bool capped = true;              // lathe: close the ends
    bool flat = false;               // faceted normals (caps and planks are faceted anyway)

    void Reflect(Fields& f);
    // Equal for defs that build the same mesh; meshes are shared by it.
    std::string Key() const;
    // Why the shape cannot be built (names the field); empty when it can.
    std::string Check() const;
    // The mesh, or nullptr with error set.
    MeshPtr Build(std::string& error) const;

    static const std::vector<std::string>& ShapeNames();
};

} // namespace eng
