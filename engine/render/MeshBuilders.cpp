/*
 * Generates vertices and triangles for each primitive and returns them as a finished mesh. The
 * shape functions sanitise their inputs, feed a Builder and end in its Finish, which hands the
 * arrays to Mesh and optionally smooths or facets the normals. Winding is not decided by the order
 * in which corners are listed: Triangle compares the face with a wanted direction, usually the sum
 * of the corner normals, so the normals given to Vertex must point outwards even where they are
 * replaced later. Cylinders and cones go through BuildLathe, boxes through BuildPlank, and both
 * caps through RibbedCap.
 */
#include "engine/render/MeshBuilders.h"

#include "engine/core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace eng {
namespace {

// Collects vertices and triangles; triangles are wound by the side they must face, so
// every builder gets the engine's winding without reasoning about it case by case.
class Builder {
public:
    // Grows the three arrays together, so their lengths agree as Mesh::Check demands. Indices come
    // back in sequence, and several builders rely on that to compute neighbours instead of storing
    // them.
    uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv)
    {
        m_data.positions.push_back(p);
        m_data.normals.push_back(n);
        m_data.uv.push_back(uv);
        return static_cast<uint32_t>(m_data.positions.size() - 1);
    }
    // Wound so that the face points along `facing`; zero-area triangles are dropped.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, const glm::vec3& facing)
    {
        const auto& p = m_data.positions;
        const glm::vec3 n = glm::cross(p[b] - p[a], p[c] - p[a]);
        // The squared length of the cross product is tested, so the cut-off is a cross length of
        // 1e-10. This is what lets callers emit collapsed triangles at a pole or tip without
        // special cases.
        if (glm::dot(n, n) < 1e-20f)
            return;
        // Swapping two corners reverses the face. A dot product of exactly 0 leaves the order as
        // given.
        if (glm::dot(n, facing) < 0.0f)
            std::swap(b, c);
        m_data.indices.insert(m_data.indices.end(), {a, b, c});
    }
    // Facing from the corners' own normals.
    void Triangle(uint32_t a, uint32_t b, uint32_t c)
    {
        // Only the sign of the dot product matters, so the sum needs no normalising.
        const auto& n = m_data.normals;
        Triangle(a, b, c, n[a] + n[b] + n[c]);
    }
    // Corners must run round the outline, since the split is along a to c. Each half is wound and
    // dropped on its own, so a quad with two corners at one point still yields its other half.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    const glm::vec3& Position(uint32_t i) const { return m_data.positions[i]; }

    // Moves the arrays out, so a Builder is good for one mesh. The order matters: normals can only
    // be recomputed once the data is in the mesh, and faceting comes last because it replaces
    // whatever normals are there.
    MeshPtr Finish(std::string name, bool flat, bool smoothNormals = false)
    {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        mesh->SetData(std::move(m_data));
        if (smoothNormals)
            mesh->RecalculateNormals();
        if (flat)
            mesh->MakeFlat();
        return mesh;
    }

private:
    MeshData m_data;
};

int ClampCount(int n, int lo, int hi) { return std::clamp(n, lo, hi); }
// Turns -2 into 2, and NaN or infinity into 0, so later arithmetic starts from a finite size.
float Positive(float v) { return std::isfinite(v) ? std::fabs(v) : 0.0f; }

// Unit outward normal in the (radius, height) plane of a profile step from a to b: the
// step's direction turned clockwise, so walking the profile upwards around the outside
// of the solid keeps the normal outside.
glm::vec2 ProfileNormal(const glm::vec2& a, const glm::vec2& b)
{
    // A step straight up, (0, 1), gives (1, 0), away from the axis; a step outwards along the
    // bottom, (1, 0), gives (0, -1), facing down.
    const glm::vec2 d = b - a;
    const glm::vec2 n(d.y, -d.x);
    const float len = glm::length(n);
    return len > 0.0f ? n / len : glm::vec2(1, 0);
}

// Angle 0 lies on +x and grows towards +z. The normal is turned the same way as the point, so the
// two stay matched.
glm::vec3 Revolve(const glm::vec2& rh, float angle) { return {rh.x * std::cos(angle), rh.y, rh.x * std::sin(angle)}; }
glm::vec3 RevolveNormal(const glm::vec2& n, float angle) { return {n.x * std::cos(angle), n.y, n.x * std::sin(angle)}; }

// A disc of a revolved ring at height h, facing up or down.
void Disc(Builder& b, float radius, float height, int segments, bool up, float dome = 0.0f)
{
    // The rim gets its own vertices instead of reusing the wall's, which keeps the edge between
    // disc and wall hard.
    const glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
    const uint32_t centre = b.Vertex({0, height + dome, 0}, n, {0.5f, 0.5f});
    const uint32_t first = centre + 1;
    for (int k = 0; k <= segments; ++k) {
        const float a = 2.0f * PI * static_cast<float>(k) / static_cast<float>(segments);
        b.Vertex({radius * std::cos(a), height, radius * std::sin(a)}, n,
                 {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int k = 0; k < segments; ++k)
        b.Triangle(centre, first + static_cast<uint32_t>(k), first + static_cast<uint32_t>(k + 1), n);
}

// A revolved grid: rows of (radius, height) bottom to top, each row's radius varied per
// column by `ripple` (alternating columns out by depth x rowRipple); caps use it.
struct CapRow {
    float height;   // fraction of the cap's height
    float radius;   // fraction of the cap's radius
    float ripple;   // fraction of the ridge depth
};

// Lays out the rows as a grid, then closes it with a fan at the top and one at the bottom. Both
// fans reuse the grid's outer rows, so when the cap is not faceted the smoothing runs across the
// rim and shoulder. rows must not be empty, as front() and back() are read.
MeshPtr RibbedCap(const CapDef& def, const std::vector<CapRow>& rows, float dome, std::string name)
{
    const float radius = Positive(def.radius);
    const float height = Positive(def.height);
    const int ridges = ClampCount(def.ridges, 0, 128);
    const float depth = Positive(def.ridgeDepth);
    // One column for the peak and one for the valley of each ridge: 21 ridges give 42 columns.
    // Without ridges a plain 24-sided cap is made.
    const int columns = ridges > 0 ? ridges * 2 : 24;
    Builder b;
    std::vector<uint32_t> start(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        // A row holds one vertex more than it has columns, because the seam is stored twice with u
        // at 0 and 1. With 42 columns, row 2 starts at 86.
        start[r] = static_cast<uint32_t>(r * static_cast<size_t>(columns + 1));
        const glm::vec2 below = r > 0 ? glm::vec2(rows[r - 1].radius * radius, rows[r - 1].height * height)
                                      : glm::vec2(rows[r].radius * radius, rows[r].height * height - 1.0f);
        const glm::vec2 above = r + 1 < rows.size() ? glm::vec2(rows[r + 1].radius * radius, rows[r + 1].height * height)
                                                    : glm::vec2(0.0f, rows[r].height * height + dome);
        // Slope taken across the neighbouring rows; the bottom row pretends there is a point
        // straight below it and the top row looks to the centre. It ignores the ripple, which is
        // enough here: these normals only steer the winding and are recomputed in Finish.
        const glm::vec2 n2 = ProfileNormal(below, above);
        for (int k = 0; k <= columns; ++k) {
            const float a = 2.0f * PI * static_cast<float>(k) / static_cast<float>(columns);
            // Even columns are peaks. The column count is even, so the last column is a peak like
            // column 0 and the seam closes.
            const bool peak = ridges > 0 && k % 2 == 0;
            const float rr = rows[r].radius * radius + (peak ? depth * rows[r].ripple : 0.0f);
            b.Vertex(Revolve({rr, rows[r].height * height}, a), RevolveNormal(n2, a),
                     {static_cast<float>(k) / static_cast<float>(columns), rows[r].height});
        }
    }
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (int k = 0; k < columns; ++k) {
            const uint32_t l0 = start[r] + static_cast<uint32_t>(k), l1 = l0 + 1;
            const uint32_t u0 = start[r + 1] + static_cast<uint32_t>(k), u1 = u0 + 1;
            b.Quad(l0, u0, u1, l1);
        }
    // Domed top: a fan from the top row to the centre.
    const CapRow& top = rows.back();
    // Only this centre vertex is raised by dome; the top row stays at its own height.
    const uint32_t centre = b.Vertex({0, top.height * height + dome, 0}, {0, 1, 0}, {0.5f, 1.0f});
    for (int k = 0; k < columns; ++k)
        b.Triangle(start.back() + static_cast<uint32_t>(k), start.back() + static_cast<uint32_t>(k + 1), centre,
                   {0, 1, 0});
    // Closed underneath, so the cap is a solid that physics hulls and bounds agree with.
    const uint32_t bottomCentre = b.Vertex({0, rows.front().height * height, 0}, {0, -1, 0}, {0.5f, 0.0f});
    for (int k = 0; k < columns; ++k)
        b.Triangle(start.front() + static_cast<uint32_t>(k), start.front() + static_cast<uint32_t>(k + 1), bottomCentre,
                   {0, -1, 0});
    return b.Finish(std::move(name), def.flat, true);
}

} // namespace

// Cleans the profile, works out one normal per step, then sweeps each step into its own strip and
// finally closes the ends. With fewer than two usable points the result is a mesh with no
// triangles, not null.
MeshPtr BuildLathe(const LatheDef& def, std::string name)
{
    const int segments = ClampCount(def.segments, 3, 256);
    // Steps of zero length carry no surface.
    std::vector<glm::vec2> pts;
    for (const glm::vec2& p : def.profile) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        // Radii are folded to the positive side. The length test compares with the last point
        // kept, so a run of near-identical points collapses to its first.
        const glm::vec2 q(std::fabs(p.x), p.y);
        if (pts.empty() || glm::length(q - pts.back()) > 1e-6f)
            pts.push_back(q);
    }
    Builder s;
    if (pts.size() < 2)
        return s.Finish(std::move(name), false);

    const size_t steps = pts.size() - 1;
    std::vector<glm::vec2> stepNormal(steps);
    std::vector<float> along(pts.size(), 0.0f);
    for (size_t i = 0; i < steps; ++i) {
        stepNormal[i] = ProfileNormal(pts[i], pts[i + 1]);
        // Distance walked along the profile, used for v so that texture spacing follows length and
        // not point count. Points (0, 0), (1, 0), (1, 3) get v of 0, 0.25 and 1.
        along[i + 1] = along[i] + glm::length(pts[i + 1] - pts[i]);
    }
    const float total = along.back() > 0.0f ? along.back() : 1.0f;
    // Compared with the dot product of two unit normals, where smaller means a wider angle. At 40
    // degrees the limit is about 0.766: a 30 degree bend (0.866) is smoothed, a right angle (0)
    // stays hard.
    const float creaseCos = std::cos(std::clamp(def.creaseAngle, 0.0f, 180.0f) * DEG2RAD);
    // A point's normal on the side of step i: shared with the neighbouring step when the
    // corner between them is gentle, else the step's own.
    auto pointNormal = [&](size_t point, size_t step) {
        // At the first point step - 1 wraps round, and at the last point step + 1 is past the end.
        // The test below returns before either is used as an index, so it has to stay ahead of the
        // lookup.
        const size_t other = point == step ? step - 1 : step + 1; // the neighbour step at that point
        if ((point == step && point == 0) || (point != step && point == pts.size() - 1))
            return stepNormal[step];
        if (glm::dot(stepNormal[step], stepNormal[other]) < creaseCos)
            return stepNormal[step];
        return glm::normalize(stepNormal[step] + stepNormal[other]);
    };

    // Strips: two rings per step, so a crease can split normals without welding logic.
    for (size_t i = 0; i < steps; ++i) {
        const glm::vec2 n0 = pointNormal(i, i);
        const glm::vec2 n1 = pointNormal(i + 1, i);
        uint32_t lower = 0, upper = 0;
        for (int ring = 0; ring < 2; ++ring) {
            const size_t pi = i + static_cast<size_t>(ring);
            const glm::vec2 n = ring == 0 ? n0 : n1;
            for (int k = 0; k <= segments; ++k) {
                const float a = 2.0f * PI * static_cast<float>(k) / static_cast<float>(segments);
                const uint32_t v = s.Vertex(Revolve(pts[pi], a), RevolveNormal(n, a),
                                            {static_cast<float>(k) / static_cast<float>(segments), along[pi] / total});
                // Remembers where each ring begins; the rest of the ring follows in sequence.
                if (k == 0)
                    (ring == 0 ? lower : upper) = v;
            }
        }
        for (int k = 0; k < segments; ++k) {
            const uint32_t l0 = lower + static_cast<uint32_t>(k), l1 = l0 + 1;
            const uint32_t u0 = upper + static_cast<uint32_t>(k), u1 = u0 + 1;
            // Where the profile touches the axis, one ring shrinks to a point and half of each
            // quad has no area, so Triangle drops it.
            s.Quad(l0, u0, u1, l1);
        }
    }
    if (def.capped) {
        // A disc faces away from the side the profile continues on.
        const glm::vec2 first = pts[0], second = pts[1];
        const glm::vec2 last = pts.back(), beforeLast = pts[pts.size() - 2];
        // For a profile running upwards the first disc faces down and the last one up. If the end
        // step is level, the disc lies in the same plane and takes the direction of that step's
        // normal. An end on the axis is already closed.
        if (first.x > 1e-6f)
            Disc(s, first.x, first.y, segments, second.y < first.y || (second.y == first.y && stepNormal.front().y > 0.0f));
        if (last.x > 1e-6f)
            Disc(s, last.x, last.y, segments, last.y > beforeLast.y || (last.y == beforeLast.y && stepNormal.back().y > 0.0f));
    }
    return s.Finish(std::move(name), def.flat);
}

MeshPtr BuildLathe(std::vector<glm::vec2> profile, int segments, bool capped, bool flat)
{
    LatheDef def;
    def.profile = std::move(profile);
    def.segments = segments;
    def.capped = capped;
    def.flat = flat;
    // The name and the crease angle keep their defaults.
    return BuildLathe(def);
}

MeshPtr BuildCrownCap(const CapDef& def)
{
    // Flared, fluted skirt, rolling into a flat top.
    static const std::vector<CapRow> ROWS = {
        {0.00f, 1.08f, 1.0f}, {0.40f, 1.03f, 0.8f}, {0.78f, 1.00f, 0.35f}, {0.94f, 0.93f, 0.0f}, {1.00f, 0.80f, 0.0f}};
    // The dome adds 4% on top, so the default height of 0.035 peaks at 0.0364. The flare adds to
    // the width too: a rim peak lies at 0.07 x 1.08 + 0.006 = 0.0816.
    return RibbedCap(def, ROWS, Positive(def.height) * 0.04f, "CrownCap");
}

MeshPtr BuildScrewCap(const CapDef& def)
{
    // Straight ribbed skirt, a rounded shoulder and a flat top.
    static const std::vector<CapRow> ROWS = {
        {0.00f, 1.00f, 1.0f}, {0.84f, 1.00f, 1.0f}, {0.95f, 0.96f, 0.0f}, {1.00f, 0.88f, 0.0f}};
    // With no dome the centre lies level with the top row. The ribs keep full depth up to 84% of
    // the height and fade to nothing at the shoulder.
    return RibbedCap(def, ROWS, 0.0f, "ScrewCap");
}

MeshPtr BuildBox(const glm::vec3& size) { return BuildPlank(size, 0.0f); }

// Builds six inset faces, then twelve chamfer strips and eight corner triangles that fill the gaps
// between them. No vertices are shared between pieces, so every edge stays hard.
MeshPtr BuildPlank(const glm::vec3& sizeIn, float bevelIn)
{
    const glm::vec3 size = glm::abs(sizeIn);
    const glm::vec3 e = size * 0.5f;
    // Kept just under the smallest half extent so the inset faces do not shrink to nothing or turn
    // inside out. For size (2, 1, 0.2) a bevel of 0.5 becomes 0.0999.
    const float bevel = std::clamp(Positive(bevelIn), 0.0f, std::min({e.x, e.y, e.z}) * 0.999f);
    const glm::vec3 in = e - bevel;
    Builder b;
    auto axis = [](int a, float s) {
        glm::vec3 v(0.0f);
        v[a] = s;
        return v;
    };
    // Planar uv along the two axes across the normal's dominant one.
    auto uvOf = [&](const glm::vec3& p, const glm::vec3& n) {
        const glm::vec3 an = glm::abs(n);
        // Ties go to x, then y, which settles the slanted pieces: a chamfer between x and y is
        // mapped as if it were an x face.
        const int a = an.x >= an.y && an.x >= an.z ? 0 : an.y >= an.z ? 1 : 2;
        const int u = a == 0 ? 2 : 0, v = a == 1 ? 2 : 1;
        // Spans 0 to 1 over the full box, not the inset face, so the mapping does not shift with
        // the bevel. An axis of zero size gives 0.5 instead of a division by zero.
        auto f = [&](int i) { return size[i] > 0.0f ? p[i] / size[i] + 0.5f : 0.5f; };
        return glm::vec2(f(u), f(v));
    };
    auto face = [&](const glm::vec3 (&corners)[4], const glm::vec3& n) {
        uint32_t idx[4];
        for (int i = 0; i < 4; ++i)
            idx[i] = b.Vertex(corners[i], n, uvOf(corners[i], n));
        b.Quad(idx[0], idx[1], idx[2], idx[3]);
    };
    // Main faces, inset by the bevel.
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            // The two axes lying in the face. The signs in du and dv walk round the outline, as
            // Quad needs.
            const int p = (a + 1) % 3, q = (a + 2) % 3;
            glm::vec3 c[4];
            const float du[4] = {-1, 1, 1, -1}, dv[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i) {
                c[i] = axis(a, s * e[a]);
                c[i][p] = du[i] * in[p];
                c[i][q] = dv[i] * in[q];
            }
            face(c, axis(a, s));
        }
    // Without a bevel the remaining pieces would have no area, so a box ends here with 24 vertices
    // and 12 triangles.
    if (bevel <= 0.0f)
        return b.Finish("Box", false);
    // Chamfers along the twelve edges.
    for (int a = 0; a < 3; ++a)
        for (int c = a + 1; c < 3; ++c) {
            // The axis the edge runs along: the three axis numbers add up to 3, so for axes 0 and
            // 2 this is 1.
            const int k = 3 - a - c;
            for (float sa : {-1.0f, 1.0f})
                for (float sc : {-1.0f, 1.0f}) {
                    glm::vec3 v[4];
                    const float dk[4] = {-1, 1, 1, -1};
                    for (int i = 0; i < 4; ++i) {
                        // The first two corners lie on the inset edge of face a, the last two on
                        // that of face c, at the same positions as the main faces' corners, so no
                        // gap opens.
                        const bool onA = i < 2;
                        v[i] = glm::vec3(0.0f);
                        v[i][a] = sa * (onA ? e[a] : in[a]);
                        v[i][c] = sc * (onA ? in[c] : e[c]);
                        v[i][k] = dk[i] * in[k];
                    }
                    face(v, glm::normalize(axis(a, sa) + axis(c, sc)));
                }
        }
    // Corner triangles.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const glm::vec3 s(sx, sy, sz);
                const glm::vec3 n = glm::normalize(s);
                const glm::vec3 px = s * glm::vec3(e.x, in.y, in.z);
                const glm::vec3 py = s * glm::vec3(in.x, e.y, in.z);
                const glm::vec3 pz = s * glm::vec3(in.x, in.y, e.z);
                // The order in which the three Vertex calls run is not fixed by the language, so
                // the vertex numbering may vary; the winding does not, because it comes from the
                // normals.
                b.Triangle(b.Vertex(px, n, uvOf(px, n)), b.Vertex(py, n, uvOf(py, n)), b.Vertex(pz, n, uvOf(pz, n)));
            }
    return b.Finish("Plank", false);
}

MeshPtr BuildCylinder(float radius, float height, int segments, bool flat)
{
    const float r = Positive(radius), h = Positive(height) * 0.5f;
    LatheDef def;
    // A single step up the wall; the ends are closed by the lathe's default capping.
    def.profile = {{r, -h}, {r, h}};
    def.segments = segments;
    def.flat = flat;
    return BuildLathe(def, "Cylinder");
}

MeshPtr BuildCone(float radius, float height, int segments, bool flat)
{
    const float r = Positive(radius), h = Positive(height) * 0.5f;
    LatheDef def;
    // The tip lies on the axis, so only the base gets a disc. The wall normals tilt upwards with
    // the slope: radius 1 and height 2 give (2, 1) before scaling.
    def.profile = {{r, -h}, {0.0f, h}};
    def.segments = segments;
    def.flat = flat;
    return BuildLathe(def, "Cone");
}

MeshPtr BuildSphere(float radius, int subdivisions, bool flat)
{
    const float r = Positive(radius);
    // Faces grow fourfold per step, so the limit of 5 means 20 x 1024 = 20480 triangles.
    const int steps = ClampCount(subdivisions, 0, 5);
    // The golden ratio, which places these twelve points at the corners of a regular icosahedron.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<glm::vec3> dirs = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (glm::vec3& d : dirs)
        d = glm::normalize(d);
    std::vector<glm::uvec3> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                     {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                     {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                     {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int s = 0; s < steps; ++s) {
        // Midpoints by edge, smaller index first, so the two faces that share an edge find the
        // same vertex and the surface stays joined. A fresh map serves each step, since the edges
        // are new.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mids;
        auto mid = [&](uint32_t a, uint32_t c) {
            const auto key = std::minmax(a, c);
            auto it = mids.find(key);
            if (it != mids.end())
                return it->second;
            // Pushed out to the unit sphere, which is what rounds the shape as it is subdivided.
            dirs.push_back(glm::normalize(dirs[a] + dirs[c]));
            const uint32_t i = static_cast<uint32_t>(dirs.size() - 1);
            mids.emplace(key, i);
            return i;
        };
        std::vector<glm::uvec3> next;
        next.reserve(faces.size() * 4);
        for (const glm::uvec3& f : faces) {
            const uint32_t ab = mid(f.x, f.y), bc = mid(f.y, f.z), ca = mid(f.z, f.x);
            // Three corner triangles and the middle one. Their order need not be kept consistent,
            // as Triangle winds them by the vertex normals.
            next.insert(next.end(), {{f.x, ab, ca}, {f.y, bc, ab}, {f.z, ca, bc}, {ab, bc, ca}});
        }
        faces = std::move(next);
    }
    Builder b;
    // The direction serves as position and normal alike. The clamp guards asin, which gives NaN if
    // rounding leaves d.y slightly above 1.
    for (const glm::vec3& d : dirs)
        b.Vertex(d * r, d, {0.5f + std::atan2(d.z, d.x) / (2.0f * PI), 0.5f + std::asin(std::clamp(d.y, -1.0f, 1.0f)) / PI});
    for (const glm::uvec3& f : faces)
        b.Triangle(f.x, f.y, f.z);
    return b.Finish("Sphere", flat);
}

MeshPtr BuildTorus(float radius, float tubeRadius, int segments, int sides, bool flat)
{
    const float R = Positive(radius), r = Positive(tubeRadius);
    const int nu = ClampCount(segments, 3, 256), nv = ClampCount(sides, 3, 64);
    Builder b;
    for (int i = 0; i <= nu; ++i) {
        const float u = 2.0f * PI * static_cast<float>(i) / static_cast<float>(nu);
        const glm::vec3 radial(std::cos(u), 0, std::sin(u));
        for (int j = 0; j <= nv; ++j) {
            const float v = 2.0f * PI * static_cast<float>(j) / static_cast<float>(nv);
            // Points from the tube's centre line to the surface: outwards at v = 0, straight up a
            // quarter turn later.
            const glm::vec3 n = radial * std::cos(v) + glm::vec3(0, 1, 0) * std::sin(v);
            b.Vertex(radial * R + n * r, n, {static_cast<float>(i) / nu, static_cast<float>(j) / nv});
        }
    }
    // Both directions store their seam twice, so a row is one longer than its sides. With 8 sides,
    // ring 2, side 3 is vertex 2 x 9 + 3 = 21.
    const uint32_t row = static_cast<uint32_t>(nv + 1);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const uint32_t a = static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
            b.Quad(a, a + row, a + row + 1, a + 1);
        }
    return b.Finish("Torus", flat);
}

MeshPtr BuildRing(float innerRadius, float outerRadius, int segments)
{
    float inner = Positive(innerRadius), outer = Positive(outerRadius);
    if (inner > outer)
        std::swap(inner, outer);
    const int n = ClampCount(segments, 3, 256);
    const glm::vec3 up(0, 1, 0);
    Builder b;
    // A hole this small would leave slivers at the centre, so a plain disc is made. Past this
    // point outer is above 0 too, which the division below needs.
    if (inner <= 1e-6f) {
        Disc(b, outer, 0.0f, n, true);
        return b.Finish("Ring", false);
    }
    for (int k = 0; k <= n; ++k) {
        const float a = 2.0f * PI * static_cast<float>(k) / static_cast<float>(n);
        const glm::vec2 d(std::cos(a), std::sin(a));
        const float ratio = inner / outer;
        // The inner uv is scaled by the ratio so the texture lies flat across the ring: radii 1
        // and 2 put the inner edge 0.25 from the texture's centre and the outer 0.5.
        b.Vertex({d.x * inner, 0, d.y * inner}, up, glm::vec2(0.5f) + d * 0.5f * ratio);
        b.Vertex({d.x * outer, 0, d.y * outer}, up, glm::vec2(0.5f) + d * 0.5f);
    }
    for (int k = 0; k < n; ++k) {
        // Vertices alternate inner and outer, so even indices are on the hole and odd ones on the
        // rim.
        const uint32_t i0 = static_cast<uint32_t>(k) * 2;
        b.Triangle(i0, i0 + 1, i0 + 3, up);
        b.Triangle(i0, i0 + 3, i0 + 2, up);
    }
    return b.Finish("Ring", false);
}

MeshPtr BuildQuad(const glm::vec2& sizeIn)
{
    const glm::vec2 h = glm::abs(sizeIn) * 0.5f;
    const glm::vec3 n(0, 0, -1);
    Builder b;
    const uint32_t a = b.Vertex({-h.x, -h.y, 0}, n, {0, 0});
    const uint32_t c = b.Vertex({h.x, -h.y, 0}, n, {1, 0});
    const uint32_t d = b.Vertex({h.x, h.y, 0}, n, {1, 1});
    const uint32_t e = b.Vertex({-h.x, h.y, 0}, n, {0, 1});
    // The corners run round the outline from the bottom left, and their shared -z normal decides
    // the winding.
    b.Quad(a, c, d, e);
    return b.Finish("Quad", false);
}

} // namespace eng
