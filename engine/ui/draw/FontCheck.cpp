#include "engine/ui/draw/FontCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace eng {
namespace {

constexpr std::size_t MAX_FONT_BYTES = 64u << 20;
constexpr int MAX_COMPOSITE_DEPTH = 8;

class Bytes {
public:
    explicit Bytes(std::string_view b) : m_b(b) {}
    std::size_t size() const { return m_b.size(); }
    bool Has(uint64_t offset, uint64_t length) const { return offset <= m_b.size() && length <= m_b.size() - offset; }
    uint8_t U8(uint64_t o) const { return static_cast<uint8_t>(m_b[o]); }
    uint16_t U16(uint64_t o) const { return static_cast<uint16_t>(U8(o) << 8 | U8(o + 1)); }
    int16_t S16(uint64_t o) const { return static_cast<int16_t>(U16(o)); }
    uint32_t U32(uint64_t o) const { return static_cast<uint32_t>(U16(o)) << 16 | U16(o + 2); }
    std::string Text(uint64_t o, std::size_t n) const { return std::string(m_b.substr(o, n)); }

private:
    std::string_view m_b;
};

// One part of a composite glyph, with the transform the library applies to it.
struct Part {
    uint16_t glyph = 0;
    float m[6] = {1, 0, 0, 1, 0, 0};
};

struct GlyphInfo {
    std::vector<Part> parts;
    double reach = 0; // the largest |coordinate| of its points once drawn
};

struct Table {
    uint32_t offset = 0, length = 0;
    bool present = false;
};

class Checker {
public:
    explicit Checker(std::string_view bytes) : m_f(bytes) {}

    FontCheckResult Run()
    {
        FontCheckResult r;
        r.ok = Directory() && Head() && Glyphs() && Metrics() && Cmap();
        if (r.ok) {
            r.kernUsable = m_kern.present && Kern();
            r.gposUsable = m_gpos.present && Gpos();
        }
        r.error = m_error;
        return r;
    }

private:
    bool Fail(const std::string& what)
    {
        if (m_error.empty())
            m_error = what;
        return false;
    }
    // A range inside a table.
    bool In(const Table& t, uint64_t at, uint64_t length) const
    {
        return at <= t.length && length <= t.length - at;
    }

    bool Directory()
    {
        if (m_f.size() > MAX_FONT_BYTES)
            return Fail("the file is larger than " + std::to_string(MAX_FONT_BYTES >> 20) + " MB");
        if (m_f.size() < 12)
            return Fail("cut short: " + std::to_string(m_f.size()) + " bytes, not even a table directory");
        const uint32_t version = m_f.U32(0);
        if (version != 0x00010000u && version != 0x74727565u /* 'true' */)
            return Fail(version == 0x4F54544Fu ? "an outline font without TrueType glyphs" : "not a TrueType font");
        const uint16_t count = m_f.U16(4);
        if (!m_f.Has(12, uint64_t(count) * 16))
            return Fail("cut short: the table directory lists " + std::to_string(count) + " tables");
        for (uint16_t i = 0; i < count; ++i) {
            const uint64_t rec = 12 + uint64_t(i) * 16;
            const std::string tag = m_f.Text(rec, 4);
            Table t{m_f.U32(rec + 8), m_f.U32(rec + 12), true};
            if (Table* slot = Slot(tag); slot && !slot->present) {
                if (!m_f.Has(t.offset, t.length))
                    return Fail("cut short: table \"" + tag + "\" ends past the end of the file");
                *slot = t;
            }
        }
        const std::pair<const char*, Table*> required[] = {{"cmap", &m_cmap}, {"head", &m_head}, {"hhea", &m_hhea},
                                                           {"hmtx", &m_hmtx}, {"loca", &m_loca}, {"glyf", &m_glyf},
                                                           {"maxp", &m_maxp}};
        for (const auto& [tag, table] : required)
            if (!table->present)
                return Fail(std::string("no \"") + tag + "\" table");
        return true;
    }
    Table* Slot(const std::string& tag)
    {
        if (tag == "cmap") return &m_cmap;
        if (tag == "head") return &m_head;
        if (tag == "hhea") return &m_hhea;
        if (tag == "hmtx") return &m_hmtx;
        if (tag == "loca") return &m_loca;
        if (tag == "glyf") return &m_glyf;
        if (tag == "maxp") return &m_maxp;
        if (tag == "kern") return &m_kern;
        if (tag == "GPOS") return &m_gpos;
        return nullptr;
    }

    bool Head()
    {
        if (m_head.length < 54)
            return Fail("table \"head\" is cut short");
        m_unitsPerEm = m_f.U16(m_head.offset + 18);
        if (m_unitsPerEm < 16 || m_unitsPerEm > 16384)
            return Fail("table \"head\": units per em " + std::to_string(m_unitsPerEm) + " is outside 16..16384");
        m_longLoca = m_f.S16(m_head.offset + 50);
        if (m_longLoca != 0 && m_longLoca != 1)
            return Fail("table \"head\": unknown glyph index format " + std::to_string(m_longLoca));
        if (m_maxp.length < 6)
            return Fail("table \"maxp\" is cut short");
        m_glyphCount = m_f.U16(m_maxp.offset + 4);
        if (m_glyphCount == 0)
            return Fail("table \"maxp\": no glyphs");
        if (m_hhea.length < 36)
            return Fail("table \"hhea\" is cut short");
        return true;
    }

    uint32_t GlyphStart(uint32_t g) const
    {
        return m_longLoca ? m_f.U32(m_loca.offset + uint64_t(g) * 4) : uint32_t(m_f.U16(m_loca.offset + uint64_t(g) * 2)) * 2;
    }

    bool Glyphs()
    {
        if (!In(m_loca, 0, uint64_t(m_glyphCount + 1) * (m_longLoca ? 4 : 2)))
            return Fail("table \"loca\" is cut short for " + std::to_string(m_glyphCount) + " glyphs");
        std::vector<GlyphInfo> glyphs(m_glyphCount);
        for (uint32_t g = 0; g < m_glyphCount; ++g) {
            const uint32_t start = GlyphStart(g), end = GlyphStart(g + 1);
            if (start > end || end > m_glyf.length)
                return Fail("glyph " + std::to_string(g) + " lies outside table \"glyf\"");
            if (start == end)
                continue;
            if (!Glyph(g, m_glyf.offset + uint64_t(start), end - start, glyphs[g]))
                return false;
        }
        // Composite glyphs are drawn recursively by the library: no cycles, bounded depth.
        std::vector<int8_t> depth(m_glyphCount, -1); // -1 unknown, -2 on the path
        for (uint32_t root = 0; root < m_glyphCount; ++root) {
            if (depth[root] >= 0)
                continue;
            std::vector<std::pair<uint32_t, std::size_t>> path{{root, 0}};
            depth[root] = -2;
            while (!path.empty()) {
                auto& [g, next] = path.back();
                if (next < glyphs[g].parts.size()) {
                    const uint16_t child = glyphs[g].parts[next++].glyph;
                    if (depth[child] == -2)
                        return Fail("glyph " + std::to_string(g) + " contains itself");
                    if (depth[child] == -1) {
                        if (path.size() > MAX_COMPOSITE_DEPTH)
                            return Fail("glyph " + std::to_string(root) + " nests composites too deep");
                        depth[child] = -2;
                        path.push_back({child, 0});
                    }
                    continue;
                }
                int8_t d = 0;
                for (const Part& part : glyphs[g].parts) {
                    d = std::max<int8_t>(d, static_cast<int8_t>(depth[part.glyph] + 1));
                    // The library turns a part's points into 16-bit coordinates as
                    // m * (a x + c y + e) and n * (b x + d y + f): they must fit.
                    const float* t = part.m;
                    const double reach = glyphs[part.glyph].reach;
                    const double mx = std::sqrt(double(t[0]) * t[0] + double(t[1]) * t[1]);
                    const double ny = std::sqrt(double(t[2]) * t[2] + double(t[3]) * t[3]);
                    const double x = mx * ((std::fabs(t[0]) + std::fabs(t[2])) * reach + std::fabs(t[4]));
                    const double y = ny * ((std::fabs(t[1]) + std::fabs(t[3])) * reach + std::fabs(t[5]));
                    glyphs[g].reach = std::max({glyphs[g].reach, x, y});
                }
                if (glyphs[g].reach > 32767.0)
                    return Fail("glyph " + std::to_string(g) + " places its parts beyond the coordinate range");
                if (d > MAX_COMPOSITE_DEPTH)
                    return Fail("glyph " + std::to_string(g) + " nests composites too deep");
                depth[g] = d;
                path.pop_back();
            }
        }
        return true;
    }

    bool Glyph(uint32_t g, uint64_t at, uint64_t length, GlyphInfo& glyph)
    {
        const std::string name = "glyph " + std::to_string(g);
        if (length < 10)
            return Fail(name + " is cut short");
        const int16_t contours = m_f.S16(at);
        const int xMin = m_f.S16(at + 2), yMin = m_f.S16(at + 4), xMax = m_f.S16(at + 6), yMax = m_f.S16(at + 8);
        if (xMin > xMax || yMin > yMax || xMax - xMin > 8 * static_cast<int>(m_unitsPerEm) || yMax - yMin > 8 * static_cast<int>(m_unitsPerEm))
            return Fail(name + " has an unreasonable box");
        const uint64_t end = at + length;
        if (contours > 0) {
            uint64_t p = at + 10 + uint64_t(contours) * 2;
            if (p + 2 > end)
                return Fail(name + " is cut short");
            const uint32_t points = 1u + m_f.U16(p - 2);
            for (int c = 1; c < contours; ++c)
                if (m_f.U16(at + 10 + uint64_t(c) * 2) <= m_f.U16(at + 10 + uint64_t(c - 1) * 2))
                    return Fail(name + ": its contours' end points are out of order");
            // The library looks one point ahead when a contour starts off the curve; a
            // last contour of one such point would have it look past the outline.
            const bool lastAlone = contours == 1 ? points == 1 : m_f.U16(at + 10 + uint64_t(contours - 2) * 2) + 2u == points;
            p += 2 + m_f.U16(p);
            bool lastOnCurve = true;
            // Flags (with repeats), then the x and y coordinates they describe.
            uint64_t xBytes = 0, yBytes = 0;
            std::vector<uint8_t> pointFlags;
            pointFlags.reserve(points);
            for (uint32_t i = 0; i < points;) {
                if (p >= end)
                    return Fail(name + " is cut short in its flags");
                const uint8_t flags = m_f.U8(p++);
                uint32_t repeat = 1;
                if (flags & 8) {
                    if (p >= end)
                        return Fail(name + " is cut short in its flags");
                    repeat += m_f.U8(p++);
                }
                lastOnCurve = (flags & 1) != 0;
                for (uint32_t k = 0; k < repeat && i < points; ++k, ++i) {
                    xBytes += (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
                    yBytes += (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
                    pointFlags.push_back(flags);
                }
            }
            if (p + xBytes + yBytes > end)
                return Fail(name + " is cut short in its points");
            // The coordinates as the library stores them (deltas summed, kept in 16 bits).
            for (int axis = 0; axis < 2; ++axis) {
                const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
                int32_t v = 0;
                for (uint8_t flags : pointFlags) {
                    if (flags & shortBit) {
                        const int32_t d = m_f.U8(p++);
                        v += (flags & sameBit) ? d : -d;
                    } else if (!(flags & sameBit)) {
                        v += m_f.S16(p);
                        p += 2;
                    }
                    glyph.reach = std::max(glyph.reach, std::fabs(double(static_cast<int16_t>(v))));
                }
            }
            if (lastAlone && !lastOnCurve)
                return Fail(name + " ends with a contour of one point off the curve");
        } else if (contours < 0) {
            uint64_t p = at + 10;
            for (bool more = true; more;) {
                if (p + 4 > end)
                    return Fail(name + " is cut short in its parts");
                const uint16_t flags = m_f.U16(p);
                Part part;
                part.glyph = m_f.U16(p + 2);
                p += 4;
                if (!(flags & 2))
                    return Fail(name + " places a part by matching points (not supported)");
                if (part.glyph >= m_glyphCount)
                    return Fail(name + " uses a glyph that does not exist");
                const uint64_t args = p;
                p += (flags & 1) ? 4 : 2;
                const uint64_t scale = p;
                p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
                if (p > end)
                    return Fail(name + " is cut short in its parts");
                if (flags & 1) {
                    part.m[4] = m_f.S16(args);
                    part.m[5] = m_f.S16(args + 2);
                } else {
                    part.m[4] = static_cast<int8_t>(m_f.U8(args));
                    part.m[5] = static_cast<int8_t>(m_f.U8(args + 1));
                }
                const auto f2dot14 = [&](uint64_t o) { return m_f.S16(o) / 16384.0f; };
                if (flags & 8) {
                    part.m[0] = part.m[3] = f2dot14(scale);
                } else if (flags & 64) {
                    part.m[0] = f2dot14(scale);
                    part.m[3] = f2dot14(scale + 2);
                } else if (flags & 128) {
                    for (int k = 0; k < 4; ++k)
                        part.m[k] = f2dot14(scale + 2 * k);
                }
                glyph.parts.push_back(part);
                more = (flags & 32) != 0;
            }
        }
        return true;
    }

    bool Metrics()
    {
        const uint16_t longMetrics = m_f.U16(m_hhea.offset + 34);
        if (longMetrics == 0 || longMetrics > m_glyphCount)
            return Fail("table \"hhea\": " + std::to_string(longMetrics) + " advance widths for " +
                        std::to_string(m_glyphCount) + " glyphs");
        if (!In(m_hmtx, 0, uint64_t(longMetrics) * 4 + uint64_t(m_glyphCount - longMetrics) * 2))
            return Fail("table \"hmtx\" is cut short");
        return true;
    }

    bool Cmap()
    {
        if (!In(m_cmap, 0, 4))
            return Fail("table \"cmap\" is cut short");
        const uint16_t count = m_f.U16(m_cmap.offset + 2);
        if (!In(m_cmap, 4, uint64_t(count) * 8))
            return Fail("table \"cmap\" is cut short");
        bool found = false;
        for (uint16_t i = 0; i < count; ++i) {
            const uint64_t rec = m_cmap.offset + 4 + uint64_t(i) * 8;
            const uint16_t platform = m_f.U16(rec), encoding = m_f.U16(rec + 2);
            // The records the library picks: Unicode, or Microsoft's Unicode encodings.
            if (platform != 0 && !(platform == 3 && (encoding == 1 || encoding == 10)))
                continue;
            if (!Subtable(m_f.U32(rec + 4)))
                return false;
            found = true;
        }
        return found || Fail("table \"cmap\" has no Unicode map");
    }

    bool Subtable(uint32_t offset)
    {
        if (!In(m_cmap, offset, 4))
            return Fail("table \"cmap\": a map lies outside it");
        const uint64_t at = m_cmap.offset + uint64_t(offset);
        const uint16_t format = m_f.U16(at);
        const uint64_t room = m_cmap.length - offset;
        const auto cut = [&] { return Fail("table \"cmap\": a map of format " + std::to_string(format) + " is cut short"); };
        switch (format) {
        case 0: return (room >= 262 && room >= m_f.U16(at + 2)) || cut();
        case 6: return (room >= 10 && room >= 10 + uint64_t(m_f.U16(at + 8)) * 2) || cut();
        case 12:
        case 13: return (room >= 16 && (room - 16) / 12 >= m_f.U32(at + 12)) || cut();
        case 4: {
            if (room < 14)
                return cut();
            const uint32_t segments = m_f.U16(at + 6) / 2u;
            if (segments == 0)
                return Fail("table \"cmap\": a map without segments");
            // The library's binary search trusts these three fields.
            uint32_t searchRange = 1, selector = 0;
            while (searchRange * 2 <= segments) {
                searchRange *= 2;
                ++selector;
            }
            if (m_f.U16(at + 8) != searchRange * 2 || m_f.U16(at + 10) != selector ||
                m_f.U16(at + 12) != (segments - searchRange) * 2)
                return Fail("table \"cmap\": a map's search fields do not match its segments");
            const uint64_t arrays = 14 + uint64_t(segments) * 8 + 2;
            if (room < arrays)
                return cut();
            const uint64_t ends = at + 14, starts = ends + segments * 2 + 2, ranges = starts + segments * 4;
            for (uint32_t s = 0; s < segments; ++s) {
                const uint16_t last = m_f.U16(ends + s * 2), first = m_f.U16(starts + s * 2);
                const uint16_t range = m_f.U16(ranges + s * 2);
                if (range == 0 || first > last)
                    continue;
                const uint64_t tail = ranges + s * 2 + range + uint64_t(last - first) * 2 + 2;
                if (tail > at + room)
                    return Fail("table \"cmap\": a map's glyph list lies outside it");
            }
            return true;
        }
        default: return Fail("table \"cmap\": unsupported map format " + std::to_string(format));
        }
    }

    // The old kerning table: the library reads one pair list with a header.
    bool Kern() const
    {
        if (!In(m_kern, 0, 18))
            return false;
        const uint16_t pairs = m_f.U16(m_kern.offset + 10);
        return In(m_kern, 18, uint64_t(pairs) * 6);
    }

    // Pair adjustment lookups, walked as the library walks them.
    bool Gpos() const
    {
        const Table& t = m_gpos;
        if (!In(t, 0, 10))
            return false;
        const uint64_t list = m_f.U16(t.offset + 8);
        if (!In(t, list, 2))
            return false;
        const uint16_t lookups = m_f.U16(t.offset + list);
        if (!In(t, list + 2, uint64_t(lookups) * 2))
            return false;
        for (uint16_t i = 0; i < lookups; ++i) {
            const uint64_t lookup = list + m_f.U16(t.offset + list + 2 + i * 2);
            if (!In(t, lookup, 6))
                return false;
            if (m_f.U16(t.offset + lookup) != 2)
                continue;
            const uint16_t subtables = m_f.U16(t.offset + lookup + 4);
            if (!In(t, lookup + 6, uint64_t(subtables) * 2))
                return false;
            for (uint16_t s = 0; s < subtables; ++s)
                if (!PairTable(lookup + m_f.U16(t.offset + lookup + 6 + s * 2)))
                    return false;
        }
        return true;
    }
    bool PairTable(uint64_t table) const
    {
        const Table& t = m_gpos;
        if (!In(t, table, 8))
            return false;
        const uint64_t base = t.offset + table;
        uint64_t covered = 0;
        if (!Coverage(table + m_f.U16(base + 2), covered))
            return false;
        const uint16_t format = m_f.U16(base);
        if (m_f.U16(base + 4) != 4 || m_f.U16(base + 6) != 0)
            return true; // value formats the library skips
        if (format == 1) {
            if (!In(t, table, 10))
                return false;
            // The library reads the set offset of any covered glyph before comparing its
            // index with the set count, so every covered index needs one.
            const uint64_t sets = std::max<uint64_t>(m_f.U16(base + 8), covered);
            if (!In(t, table + 10, sets * 2))
                return false;
            for (uint64_t i = 0; i < sets; ++i) {
                const uint64_t set = table + m_f.U16(base + 10 + i * 2);
                if (!In(t, set, 2) || !In(t, set + 2, uint64_t(m_f.U16(t.offset + set)) * 4))
                    return false;
            }
            return true;
        }
        if (format == 2) {
            if (!In(t, table, 16))
                return false;
            const uint16_t class1 = m_f.U16(base + 12), class2 = m_f.U16(base + 14);
            return ClassDef(table + m_f.U16(base + 8)) && ClassDef(table + m_f.U16(base + 10)) &&
                   In(t, table + 16, uint64_t(class1) * class2 * 2);
        }
        return true;
    }
    // covered: one more than the largest coverage index the table can yield.
    bool Coverage(uint64_t at, uint64_t& covered) const
    {
        const Table& t = m_gpos;
        if (!In(t, at, 4))
            return false;
        const uint16_t format = m_f.U16(t.offset + at), count = m_f.U16(t.offset + at + 2);
        if (format == 1) {
            covered = count;
            return In(t, at + 4, uint64_t(count) * 2);
        }
        if (format == 2) {
            if (!In(t, at + 4, uint64_t(count) * 6))
                return false;
            for (uint16_t i = 0; i < count; ++i) {
                const uint64_t r = t.offset + at + 4 + uint64_t(i) * 6;
                const uint16_t first = m_f.U16(r), last = m_f.U16(r + 2), index = m_f.U16(r + 4);
                if (last >= first)
                    covered = std::max<uint64_t>(covered, uint64_t(index) + (last - first) + 1);
            }
        }
        return true;
    }
    bool ClassDef(uint64_t at) const
    {
        const Table& t = m_gpos;
        if (!In(t, at, 4))
            return false;
        const uint16_t format = m_f.U16(t.offset + at);
        if (format == 1)
            return In(t, at, 6) && In(t, at + 6, uint64_t(m_f.U16(t.offset + at + 4)) * 2);
        if (format == 2)
            return In(t, at + 4, uint64_t(m_f.U16(t.offset + at + 2)) * 6);
        return true;
    }

    Bytes m_f;
    std::string m_error;
    Table m_cmap, m_head, m_hhea, m_hmtx, m_loca, m_glyf, m_maxp, m_kern, m_gpos;
    uint32_t m_unitsPerEm = 0;
    int m_longLoca = 0;
    uint32_t m_glyphCount = 0;
};

} // namespace

FontCheckResult CheckTrueType(std::string_view bytes)
{
    Checker checker(bytes);
    return checker.Run();
}

} // namespace eng
