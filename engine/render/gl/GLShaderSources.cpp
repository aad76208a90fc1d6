#include "engine/render/gl/GLShaderSources.h"

namespace eng::glsl {

const char* const MESH_VERTEX = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_colour;
// Per instance: the world matrix and the normal matrix, by columns, and the material's
// colour, emission and gloss. One call draws every item of a mesh range whose materials
// differ in nothing else.
layout(location = 3) in vec4 a_world0;
layout(location = 4) in vec4 a_world1;
layout(location = 5) in vec4 a_world2;
layout(location = 6) in vec4 a_world3;
layout(location = 7) in vec3 a_normalMatrix0;
layout(location = 8) in vec3 a_normalMatrix1;
layout(location = 9) in vec3 a_normalMatrix2;
layout(location = 10) in vec4 a_materialColour;
layout(location = 11) in vec4 a_emissionGloss;
uniform mat4 u_viewProjection;
#ifdef VERTEX_LIT
// Flat facets without a highlight, lit here: the mesh is faceted (each vertex carries its
// triangle's normal) and the light is directional, so the light is the same over the
// whole triangle and the pixels only interpolate the lit colour.
uniform vec3 u_cameraPos;
uniform vec3 u_toLight;
uniform vec3 u_lightColour;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
out vec4 v_colour;
#ifndef UNFOGGED
out vec3 v_toEye; // linear over the triangle: its length per pixel is the exact distance
#endif
#ifdef GLASS
out vec3 v_normal;
flat out vec3 v_emission; // added after the rim
#endif
#else
out vec3 v_worldPos;
out vec3 v_normal;
out vec4 v_colour;
flat out vec4 v_materialColour; // flat: the exact value on every pixel
flat out vec4 v_emissionGloss;
#endif
void main()
{
    vec4 world = mat4(a_world0, a_world1, a_world2, a_world3) * vec4(a_position, 1.0);
    vec3 normal = mat3(a_normalMatrix0, a_normalMatrix1, a_normalMatrix2) * a_normal;
#ifdef VERTEX_LIT
    vec3 toEye = u_cameraPos - world.xyz;
    // The camera is on one side of the triangle's plane: the same side at every corner.
    vec3 N = normalize(normal);
    N = dot(N, toEye) < 0.0 ? -N : N;
    float ndl = dot(N, u_toLight);
    float diffuse = clamp((ndl + 0.3) / 1.3, 0.0, 1.0); // as in the fragment shader
    vec3 ambient = mix(u_ambientGround, u_ambientSky, N.y * 0.5 + 0.5);
    vec4 albedo = a_materialColour * a_colour;
    vec3 lit = albedo.rgb * (ambient + u_lightColour * (diffuse * diffuse * 0.85 + diffuse * 0.15));
#ifndef UNFOGGED
    v_toEye = toEye;
#endif
#ifdef GLASS
    v_colour = vec4(lit, albedo.a);
    v_normal = N;
    v_emission = a_emissionGloss.rgb;
#else
    v_colour = vec4(lit + a_emissionGloss.rgb, albedo.a);
#endif
#else
    v_worldPos = world.xyz;
    v_normal = normal;
    v_colour = a_colour;
    v_materialColour = a_materialColour;
    v_emissionGloss = a_emissionGloss;
#endif
    gl_Position = u_viewProjection * world;
}
)";

// Variants by definitions in front: SHADING_FLAT, SHADING_LIT or SHADING_UNLIT; GLOSS
// (a highlight); GLASS (lit blending: fresnel rim and a streak, implies GLOSS); FOGGED
// (unlit with fog: surfaces lit once on the CPU, such as the flat ground); VERTEX_LIT
// (flat without a highlight, lit per vertex of a faceted mesh: the pixels add the fog,
// and with GLASS the rim; UNFOGGED for items wholly short of the fog: nothing). Separate
// programs instead of branches: a software rasteriser pays for every branch it skips.
const char* const MESH_FRAGMENT = R"(
#ifdef VERTEX_LIT
in vec4 v_colour;
#ifdef UNFOGGED
layout(location = 0) out vec4 o_colour;
void main()
{
    o_colour = v_colour; // nothing of the item reaches the fog's start
}
#else
in vec3 v_toEye;
#ifdef GLASS
in vec3 v_normal;
flat in vec3 v_emission;
uniform vec3 u_ambientSky;
#endif
uniform vec3 u_fogColour;
uniform vec3 u_fog;
layout(location = 0) out vec4 o_colour;
void main()
{
    float dist = length(v_toEye);
    vec3 colour = v_colour.rgb;
    float alpha = v_colour.a;
#ifdef GLASS
    // The rim of the glass program below; without gloss it has no highlight or streak.
    float f = 1.0 - clamp(abs(dot(v_normal, v_toEye / max(dist, 1e-5))), 0.0, 1.0);
    f = f * f * f;
    colour = mix(colour, u_ambientSky * 1.25 + 0.15, f * 0.5) + v_emission;
    alpha = mix(alpha, 1.0, f * 0.7);
#endif
    float fog = clamp((dist - u_fog.x) * u_fog.y, 0.0, 1.0) * u_fog.z;
    o_colour = vec4(mix(colour, u_fogColour, fog), alpha);
}
#endif
#else
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_colour;
flat in vec4 v_materialColour;
flat in vec4 v_emissionGloss; // emission rgb, gloss
uniform vec3 u_cameraPos;
uniform vec3 u_toLight;    // unit vector towards the key light
uniform vec3 u_glint;      // towards a virtual light beside the camera, for glass streaks
uniform vec3 u_lightColour;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform vec3 u_fogColour;
uniform vec3 u_fog;        // start, 1 / (end - start), density (0: none)
layout(location = 0) out vec4 o_colour;

void main()
{
    vec4 albedo = v_materialColour * v_colour;
    vec3 emission = v_emissionGloss.rgb;
    float gloss = v_emissionGloss.a;
    vec3 colour = albedo.rgb;
    float alpha = albedo.a;
#ifndef SHADING_UNLIT
    vec3 toEye = u_cameraPos - v_worldPos;
    float dist = length(toEye);
    vec3 V = toEye / max(dist, 1e-5);
#ifdef SHADING_FLAT
    // One normal per triangle whatever the mesh carries: the faceted look.
    vec3 N = normalize(cross(dFdx(v_worldPos), dFdy(v_worldPos)));
    N = dot(N, V) < 0.0 ? -N : N;
#else
    vec3 N = normalize(v_normal);
    N = gl_FrontFacing ? N : -N;
#endif
    float ndl = dot(N, u_toLight);
    float diffuse = clamp((ndl + 0.3) / 1.3, 0.0, 1.0); // wrapped: a soft terminator
    vec3 ambient = mix(u_ambientGround, u_ambientSky, N.y * 0.5 + 0.5);
    colour = albedo.rgb * (ambient + u_lightColour * (diffuse * diffuse * 0.85 + diffuse * 0.15));
#if defined(GLOSS) || defined(GLASS)
    vec3 H = normalize(u_toLight + V);
    float highlight = pow(max(dot(N, H), 0.0), mix(10.0, 80.0, gloss)) * gloss * step(0.0, ndl);
    colour += u_lightColour * highlight * 0.8;
    alpha = max(alpha, min(highlight, 1.0)); // highlights on glass stay bright
#endif
#ifdef GLASS
    // Glass thickens towards its silhouette: more opaque and catching the sky.
    float f = 1.0 - clamp(abs(dot(N, V)), 0.0, 1.0);
    f = f * f * f;
    colour = mix(colour, u_ambientSky * 1.25 + 0.15, f * 0.5);
    alpha = mix(alpha, 1.0, f * 0.7);
    // A streak of the light beside the camera: round glass reads as glass.
    float glint = pow(max(dot(N, normalize(u_glint + V)), 0.0), 40.0) * gloss;
    colour += vec3(glint * 0.9);
    alpha = max(alpha, min(glint, 1.0));
#endif
    colour += emission;
    float fog = clamp((dist - u_fog.x) * u_fog.y, 0.0, 1.0) * u_fog.z;
    colour = mix(colour, u_fogColour, fog);
#else
    colour += emission;
#ifdef FOGGED
    float fog = clamp((distance(u_cameraPos, v_worldPos) - u_fog.x) * u_fog.y, 0.0, 1.0) * u_fog.z;
    colour = mix(colour, u_fogColour, fog);
#endif
#endif
    o_colour = vec4(colour, alpha);
}
#endif
)";

// Each corner is unprojected on the near and the far plane; the difference, after the divide by w,
// is the view ray. Its y is the sine of the elevation: at 0.3 the smoothstep gives 0.5 and the
// power about 0.57, so the colour is 57% of the way to u_top, which is reached at 0.6. Depth comes
// out as exactly 1, so against a buffer cleared to 1 the depth test must accept equal values.
const char* const SKY_VERTEX = R"(
layout(location = 0) in vec2 a_corner;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_below;
out vec3 v_colour;
void main()
{
    // The gradient is worked out per vertex of a fine grid: the pixels only interpolate.
    vec4 n = u_inverseViewProjection * vec4(a_corner, -1.0, 1.0);
    vec4 f = u_inverseViewProjection * vec4(a_corner, 1.0, 1.0);
    vec3 dir = normalize(f.xyz / f.w - n.xyz / n.w);
    float e = dir.y;
    if (e >= 0.0)
        v_colour = mix(u_horizon, u_top, pow(smoothstep(0.0, 0.6, e), 0.8));
    else
        v_colour = mix(u_horizon, u_below, smoothstep(0.0, 0.08, -e));
    gl_Position = vec4(a_corner, 1.0, 1.0); // on the far plane: only empty pixels pass
}
)";

// The noise shifts a channel by at most half an 8-bit step and keeps its average. A value of
// 100.25 steps rounds up to 101 on about a quarter of the pixels and to 100 on the rest.
const char* const SKY_FRAGMENT = R"(
in vec3 v_colour;
layout(location = 0) out vec4 o_colour;
void main()
{
    // Interleaved gradient noise breaks up 8-bit banding of the wide, slow gradient.
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    o_colour = vec4(v_colour + (noise - 0.5) / 255.0, 1.0);
}
)";

// l11, l21 and l22 form a lower triangular matrix that turns the unit circle into an ellipse in
// the xz plane: with 2, 1, 0.5 the corner (1, 1) lands at offset (2, 1.5). v_corner stays
// untransformed so that the fragment stage can measure a plain circle. Fog weakens the strength
// instead of mixing in a colour, since the result is multiplied into the picture.
const char* const SHADOW_VERTEX = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec3 i_centre;
layout(location = 2) in vec4 i_shape; // l11, l21, l22, strength
layout(location = 3) in vec4 i_clip;  // min x, min z, max x, max z
uniform mat4 u_viewProjection;
uniform vec3 u_cameraPos;
uniform vec3 u_fog;
out vec2 v_corner;
out vec2 v_xz;
out vec4 v_clip;
out float v_strength;
void main()
{
    vec2 offset = vec2(i_shape.x * a_corner.x, i_shape.y * a_corner.x + i_shape.z * a_corner.y);
    vec3 p = vec3(i_centre.x + offset.x, i_centre.y, i_centre.z + offset.y);
    float fog = u_fog.z > 0.0 ? clamp((distance(p, u_cameraPos) - u_fog.x) * u_fog.y, 0.0, 1.0) * u_fog.z : 0.0;
    v_corner = a_corner;
    v_xz = p.xz;
    v_clip = i_clip;
    v_strength = i_shape.w * (1.0 - fog);
    gl_Position = u_viewProjection * vec4(p, 1.0);
}
)";

// White means no change under multiplication, so pixels outside the circle or the clip rectangle
// output 1. With strength 0.5 and a tint channel of 0.4 the core gives 0.7. Ordinary alpha
// blending would paint white quads here, as alpha is 1 throughout.
const char* const SHADOW_FRAGMENT = R"(
in vec2 v_corner;
in vec2 v_xz;
in vec4 v_clip;
in float v_strength;
uniform vec3 u_tint;
layout(location = 0) out vec4 o_colour;
void main()
{
    float t = 1.0 - smoothstep(0.3, 1.0, length(v_corner)); // a dark core, a soft rim
    vec2 inside = step(v_clip.xy, v_xz) * step(v_xz, v_clip.zw); // on the receiver's top only
    float a = v_strength * t * inside.x * inside.y;
    o_colour = vec4(mix(vec3(1.0), u_tint, a), 1.0); // multiplied into what is below
}
)";

// The size in w is the full width: corners run from -1 to 1 and are halved, so size 2 reaches one
// unit from the centre along each axis. Rotating before u_right and u_up are applied keeps the
// quad facing the camera.
const char* const PARTICLE_VERTEX = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_positionSize;
layout(location = 2) in float i_rotation; // radians
layout(location = 3) in vec4 i_colour;
uniform mat4 u_viewProjection;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_colour;
void main()
{
    float c = cos(i_rotation);
    float s = sin(i_rotation);
    vec2 r = vec2(c * a_corner.x - s * a_corner.y, s * a_corner.x + c * a_corner.y);
    vec3 p = i_positionSize.xyz + (u_right * r.x + u_up * r.y) * (0.5 * i_positionSize.w);
    v_corner = a_corner;
    v_colour = i_colour;
    gl_Position = u_viewProjection * vec4(p, 1.0);
}
)";

// Alpha holds to half the radius and reaches zero at 1, which hides the quad's corners. The added
// brightness ends at 0.45, before that fade begins. Colour is not premultiplied, so blending has
// to apply the alpha.
const char* const PARTICLE_FRAGMENT = R"(
in vec2 v_corner;
in vec4 v_colour;
layout(location = 0) out vec4 o_colour;
void main()
{
    float d = length(v_corner);
    float a = v_colour.a * (1.0 - smoothstep(0.5, 1.0, d));
    vec3 core = vec3(0.3) * (1.0 - smoothstep(0.0, 0.45, d)); // a bright heart
    o_colour = vec4(min(v_colour.rgb + core, vec3(1.0)), a);
}
)";

// Depth only (colour writes off): the nearest depth where the interface paints opaquely,
// or the far plane's around it.
const char* const OCCLUDER_VERTEX = R"(
layout(location = 0) in vec2 a_position; // normalised device coordinates
uniform float u_depth;                   // -1: nearest, 1: the far plane
void main()
{
    gl_Position = vec4(a_position, u_depth, 1.0);
}
)";

const char* const OCCLUDER_FRAGMENT = R"(
layout(location = 0) out vec4 o_colour;
void main()
{
    o_colour = vec4(0.0);
}
)";

// Corners from -1 to 1 become 0 to 1 before scaling, so the rect (-1, -1, 2, 2) covers the whole
// screen. All rectangles share one depth; draw order must settle overlaps.
const char* const OVERLAY_VERTEX = R"(
layout(location = 0) in vec2 a_corner;
uniform vec4 u_rect; // x, y, width, height in normalised device coordinates
void main()
{
    gl_Position = vec4(u_rect.xy + (a_corner * 0.5 + 0.5) * u_rect.zw, 0.0, 1.0);
}
)";

const char* const OVERLAY_FRAGMENT = R"(
uniform vec4 u_colour;
layout(location = 0) out vec4 o_colour;
void main()
{
    o_colour = u_colour;
}
)";

} // namespace eng::glsl
