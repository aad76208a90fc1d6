// The parser never crashes or hangs: random and mutated inputs from a fixed seed (the
// CI stand-in for tools/fuzz/fuzz_tagtext.cpp), plus hostile shapes with a time bound.
#include "text/TagFile.h"

#include "engine/core/Log.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using Pz::TagDir;
using Pz::TagFile;
using Pz::TagLine;

namespace {

// SplitMix64: a tiny fixed generator, so every run sees the same inputs.
struct Rng {
    uint64_t state;
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
};

const char* const SEEDS[] = {
    ("Root\n{\n    TITLE 'Play now'     // a tag line with one argument\n    Pos (1.5, 2, -3)\n"
     "    Colors dark\n    {\n        Back [0.1 0.1 0.1 1]\n    }\n}\n"),
    "Menu\n{\n  MB_OK \"OK\"\n  MB_YES \"YES\" # c\n  A\n  {\n    B x\n    {\n      C [1 2 3 4]\n    }\n  }\n}\n",
    "Apps list\r\n{\r\n  APP \"Game\" 'id' (0.5,0.5) [255 0 0 255] yes 12 -3.5e2\r\n  Sub {\r\n  {\r\n  }\r\n}\r\n",
};

// Characters that matter to the grammar, drawn more often than chance would.
const char GRAMMAR[] = "{}()[]\"'#/ \t\r\n\\,.-_0123456789eEfAaZz";

// Walks the tree without recursion and calls every reader, lookup and writer on it.
size_t Exercise(TagFile& f)
{
    size_t visited = 0;
    std::vector<TagDir*> pending{&f.m_root};
    std::string s;
    while (!pending.empty()) {
        TagDir* dir = pending.back();
        pending.pop_back();
        ++visited;
        for (const auto& line : dir->m_lines) {
            line->ToString(s);
            for (int i = -1; i <= line->ArgCount(); ++i) {
                int32_t i32;
                uint32_t u32;
                int64_t i64;
                float fl;
                bool b;
                glm::vec2 v2;
                glm::vec3 v3;
                glm::vec4 c;
                glm::quat q;
                line->GetArgString(i, s);
                line->GetArgInt(i, i32);
                line->GetArgDword(i, u32);
                line->GetArgInt64(i, i64);
                line->GetArgFloat(i, fl);
                line->GetArgBool(i, b);
                line->GetArgVector2(i, v2);
                line->GetArgVector3(i, v3);
                line->GetArgColor(i, c);
                line->GetArgQuaternion(i, q, true);
            }
            // GetNextTag scans for the next line of the same name: bound the lookups
            // so that the walk itself stays linear on huge directories.
            if (visited < 5000) {
                f.GetNextTag(line.get());
                f.GetTag(line->m_name);
                f.GetDir(line->m_name, line->m_name);
            }
            ++visited;
        }
        for (const auto& sub : dir->m_dirs) {
            f.GetNextDir(sub.get(), sub->m_attribute);
            f.GetDir(sub->m_name + "/" + sub->m_name);
            pending.push_back(sub.get());
        }
    }
    return visited;
}

std::string RandomBytes(Rng& rng, size_t length)
{
    std::string s(length, '\0');
    for (char& c : s)
        c = static_cast<char>(rng.Next() & 0xFF);
    return s;
}

std::string RandomGrammar(Rng& rng, size_t length)
{
    std::string s;
    s.reserve(length + 16);
    s += "R\n{\n";
    while (s.size() < length) {
        if (rng.Below(6) == 0)
            s += static_cast<char>(rng.Next() & 0xFF);
        else
            s += GRAMMAR[rng.Below(sizeof GRAMMAR - 1)];
    }
    return s;
}

std::string Mutate(Rng& rng, std::string s)
{
    const size_t edits = 1 + rng.Below(8);
    for (size_t e = 0; e < edits; ++e) {
        const size_t at = rng.Below(s.size() + 1);
        switch (rng.Below(6)) {
        case 0: // flip a byte
            if (!s.empty())
                s[rng.Below(s.size())] = static_cast<char>(rng.Next() & 0xFF);
            break;
        case 1: // insert a grammar character
            s.insert(at, 1, GRAMMAR[rng.Below(sizeof GRAMMAR - 1)]);
            break;
        case 2: // delete a stretch
            if (!s.empty())
                s.erase(rng.Below(s.size()), 1 + rng.Below(8));
            break;
        case 3: // duplicate a stretch (makes nesting and repeats)
            if (!s.empty()) {
                const size_t from = rng.Below(s.size());
                s.insert(at, s.substr(from, 1 + rng.Below(40)));
            }
            break;
        case 4: // a NUL
            s.insert(at, 1, '\0');
            break;
        default: // truncate
            s.resize(at);
            break;
        }
    }
    return s;
}

class TagRobustness : public ::testing::Test {
protected:
    void SetUp() override { eng::Log::SetSink([](eng::LogLevel, std::string_view) {}); }
    void TearDown() override { eng::Log::SetSink(nullptr); }
};

template <class F> double Seconds(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

TEST_F(TagRobustness, RandomAndMutatedInputsFromAFixedSeed)
{
    Rng rng{20261222};
    size_t parsed = 0;
    size_t failed = 0;
    TagFile f;
    for (int i = 0; i < 6000; ++i) {
        std::string input;
        switch (i % 3) {
        case 0:
            input = RandomBytes(rng, rng.Below(300));
            break;
        case 1:
            input = RandomGrammar(rng, rng.Below(400));
            break;
        default:
            input = Mutate(rng, SEEDS[rng.Below(std::size(SEEDS))]);
            break;
        }
        if (f.LoadFromData(input)) {
            ++failed;
            EXPECT_FALSE(f.LastError().empty());
        } else {
            ++parsed;
            EXPECT_TRUE(f.LastError().empty());
        }
        Exercise(f);
        // The same text parses the same way again.
        TagFile again;
        const bool err = again.LoadFromData(input);
        EXPECT_EQ(err, !f.LastError().empty());
        EXPECT_EQ(again.m_root.m_nodes.size(), f.m_root.m_nodes.size());
    }
    // Both outcomes were exercised, many times.
    EXPECT_GT(parsed, 1000u);
    EXPECT_GT(failed, 1000u);
}

TEST_F(TagRobustness, HostileShapesEndQuickly)
{
    const size_t MB = 1u << 20;
    std::vector<std::string> inputs;
    inputs.push_back(std::string(MB, '\0'));
    inputs.push_back(std::string(MB, '{'));
    inputs.push_back(std::string(MB, '\n'));
    inputs.push_back("R\n{\n" + std::string(MB, '"'));
    inputs.push_back("R\n{\n" + std::string(MB, '('));
    inputs.push_back("R\n{\nK \"" + std::string(MB, 'x'));               // unclosed quote, one long line
    inputs.push_back("R\n{\nK [" + std::string(MB, '1'));
    {
        std::string deep;
        while (deep.size() < MB)
            deep += "D\n{\n";
        inputs.push_back(deep);                                        // fails at the depth bound
    }
    {
        std::string blanks = "R\n{\nA\n";
        while (blanks.size() < MB)
            blanks += " \t \n";                                        // long white space after a name
        inputs.push_back(blanks);
    }
    {
        std::string names = "R\n{\n";
        while (names.size() < MB)
            names += "A\n  \n";                                        // every line asks for '{'
        inputs.push_back(names);
    }
    {
        std::string braces = "R\n{\n";
        while (braces.size() < MB)
            braces += "A {\n";                                         // tag lines with argument "{"
        inputs.push_back(braces);
    }
    {
        std::string siblings = "R\n{\n";
        while (siblings.size() < MB)
            siblings += "D\n{\n}\n";                                   // many sibling directories
        inputs.push_back(siblings);
    }
    TagFile f;
    for (const std::string& input : inputs) {
        const double s = Seconds([&] {
            (void)f.LoadFromData(input);
            Exercise(f);
        });
        // Linear work: far below this even on a slow, sanitised build.
        EXPECT_LT(s, 5.0) << input.substr(0, 16);
    }
}

TEST_F(TagRobustness, UnclosedQuoteNulAndMissingHeaderAreDefined)
{
    TagFile f;
    EXPECT_FALSE(f.LoadFromData("R\n{\n  K \"never closed\n  L 'also\n}\n"));
    ASSERT_EQ(f.m_root.m_lines.size(), 2u);
    EXPECT_EQ(f.m_root.m_lines[0]->m_tags, std::vector<std::string>{"never closed"});
    EXPECT_EQ(f.m_root.m_lines[1]->m_tags, std::vector<std::string>{"also"});
    EXPECT_TRUE(f.LoadFromData(std::string("\0", 1)));
    EXPECT_TRUE(f.LoadFromData("{\n  K 1\n}\n")); // no header
    EXPECT_TRUE(f.LoadFromData("\"unclosed header\n{\n}\n"));
}
