// libFuzzer target for the tag text parser: any bytes must parse or fail
// in bounded time, without a crash, a read past the end or undefined behaviour.
// Built by `make fuzz` (see CMakeLists.txt here); tests/text/TagRobustnessTest.cpp is
// the deterministic companion, and FuzzCorpus.tagtext replays the seeds.
#include "engine/core/Log.h"
#include "text/TagFile.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void ReadEverything(const Pz::TagLine& line)
{
    std::string s;
    line.ToString(s);
    for (int i = -1; i <= line.ArgCount(); ++i) {
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        float f;
        bool b;
        glm::vec2 v2;
        glm::vec3 v3;
        glm::vec4 c;
        glm::quat q;
        line.GetArgString(i, s);
        line.GetArgInt(i, i32);
        line.GetArgDword(i, u32);
        line.GetArgInt64(i, i64);
        line.GetArgFloat(i, f);
        line.GetArgBool(i, b);
        line.GetArgVector2(i, v2);
        line.GetArgVector3(i, v3);
        line.GetArgColor(i, c, (i & 1) != 0);
        line.GetArgQuaternion(i, q, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Pz::TagFile file;
    const bool error = file.LoadFromData(text);
    if (error == file.LastError().empty())
        std::abort(); // the error flag and the message disagree

    // Walk the tree without recursion; use the input's own words as lookup paths.
    std::vector<const Pz::TagDir*> pending{&file.m_root};
    size_t lookups = 0;
    while (!pending.empty()) {
        const Pz::TagDir* dir = pending.back();
        pending.pop_back();
        if (dir->m_lines.size() + dir->m_dirs.size() != dir->m_nodes.size())
            std::abort();
        for (const auto& line : dir->m_lines) {
            if (line->m_parent != dir)
                std::abort();
            ReadEverything(*line);
            if (++lookups < 256) {
                file.GetTag(line->m_name);
                file.GetNextTag(line.get());
                file.GetDir(line->m_name, line->m_tags.empty() ? std::nullopt
                                                               : std::optional<std::string_view>(line->m_tags[0]));
            }
        }
        for (const auto& sub : dir->m_dirs) {
            if (sub->m_parent != dir)
                std::abort();
            if (++lookups < 256) {
                file.GetNextDir(sub.get(), sub->m_attribute);
                file.GetDir(sub->m_name + "/" + sub->m_name + "\\x");
            }
            pending.push_back(sub.get());
        }
    }
    // Lines of the input used directly as paths and as a tag line.
    file.GetTag(text.substr(0, 64));
    file.GetDir(text.substr(0, 64));
    Pz::TagLine line;
    if (line.ParseFromLine(Pz::TagNode::CleanString(text.substr(0, 512))))
        ReadEverything(line);
    return 0;
}
