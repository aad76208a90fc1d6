#pragma once
// The back end's shaders, written in the common subset of GLSL 3.30 and GLSL ES 3.00:
// no version line (GLProgram adds it), explicit attribute and output locations, no
// uniform blocks, no texture lookups.
namespace eng::glsl {

// Meshes: flat (per-face normals from screen derivatives, or lit per vertex of a faceted
// mesh when there is no highlight), lit (the mesh's normals) or unlit; key light,
// hemispheric ambient, a small highlight, a fresnel rim for blended surfaces, distance
// fog. Variants are chosen by definitions (see the source).
extern const char* const MESH_VERTEX;
extern const char* const MESH_FRAGMENT;
// The sky gradient on the far plane, by the elevation of the view ray at each vertex of
// a screen grid.
extern const char* const SKY_VERTEX;
extern const char* const SKY_FRAGMENT;
// Instanced soft ellipses on the surfaces below casters, multiplied into their colour.
extern const char* const SHADOW_VERTEX;
extern const char* const SHADOW_FRAGMENT;
// Instanced camera-facing particle quads with a soft round falloff.
extern const char* const PARTICLE_VERTEX;
extern const char* const PARTICLE_FRAGMENT;
// Flat colour rectangles in normalised device coordinates (overlay pass).
extern const char* const OCCLUDER_VERTEX;
extern const char* const OCCLUDER_FRAGMENT;
extern const char* const OVERLAY_VERTEX;
extern const char* const OVERLAY_FRAGMENT;

} // namespace eng::glsl
