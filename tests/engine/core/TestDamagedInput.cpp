// Damaged data files: every reader answers with an error naming the place, never a
// crash, an abort, a hang or a value it cannot hold.
#include "CoreTestSupport.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <unistd.h>

using namespace eng;
using coretest::EngineTest;
using ::testing::HasSubstr;

namespace {

class DamagedListHolder : public Behaviour {
public:
    std::vector<Ref<coretest::Recorder>> m_items;
    Ref<coretest::Recorder> m_one;
    void Reflect(Fields& f) override
    {
        f.Field("m_items", m_items);
        f.Field("m_one", m_one);
    }
};

std::string Nested(int depth, bool objects = false)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += objects ? "{\"a\":" : "[";
    s += "1";
    for (int i = 0; i < depth; ++i)
        s += objects ? "}" : "]";
    return s;
}

struct Damaged {
    const char* name;
    std::string text;
    const char* expect; // in the error, after "line L, column C: "
};

const std::vector<Damaged>& DamagedJson()
{
    static const std::vector<Damaged> cases = {
        {"too big for a double", R"({"a": 1e400})", "line 1, column 11: a number out of range"},
        {"too small for a double", "{\n  \"a\": -1e400\n}", "line 2, column 13: a number out of range"},
        {"too big for a float", R"({"a": 3.5e38})", "a number out of range"},
        {"an integer too big for any type", R"({"a": 1000000000000000000000000000000000000000})", "a number out of range"},
        {"not a number", R"({"a": NaN})", "invalid literal"},
        {"infinity", R"({"a": Infinity})", "invalid literal"},
        {"arrays nested 20000 deep", Nested(20000), "nested deeper than 128 levels"},
        {"objects nested 20000 deep", Nested(20000, true), "nested deeper than 128 levels"},
        {"cut short", R"({"a": [1, 2)", "unexpected end of input"},
        {"empty", "", "unexpected end of input"},
        {"binary", std::string("\x7f\x00\xff\xfe{", 5), "invalid literal"},
        {"a comment where none is allowed", "// note\n{}", "invalid literal"},
    };
    return cases;
}

} // namespace

ENG_REGISTER_COMPONENT(DamagedListHolder)

TEST(JsonTest, DamagedTextIsRefusedWithThePlace)
{
    for (const Damaged& c : DamagedJson()) {
        nlohmann::json out = 5;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, out, error)) << c.name;
        EXPECT_THAT(error, HasSubstr(c.expect)) << c.name;
        EXPECT_THAT(error, ::testing::StartsWith("line ")) << c.name;
        EXPECT_TRUE(out.is_null()) << "nothing half-read is handed out: " << c.name;
    }
    nlohmann::json out;
    std::string error;
    EXPECT_TRUE(ParseJson(Nested(128), out, error)) << error;
    EXPECT_TRUE(ParseJson("// a note\n{\"a\": [1, 2.5, \"x\", null, true]}", out, error, {.comments = true})) << error;
    EXPECT_EQ(out["a"][1].get<double>(), 2.5);
    EXPECT_FALSE(ParseJson(std::string(100, ' ') + "1", out, error, {.maxBytes = 64}));
    EXPECT_THAT(error, HasSubstr("101 bytes, more than the 64 allowed"));
}

TEST(JsonTest, NumbersAreReadOnlyWhenTheyFit)
{
    int i = 7;
    float f = 7;
    EXPECT_FALSE(JsonInt(nlohmann::json(4294967297LL), i));
    EXPECT_FALSE(JsonInt(nlohmann::json(1e10), i));
    EXPECT_FALSE(JsonInt(nlohmann::json(2.5), i));
    EXPECT_FALSE(JsonInt(nlohmann::json(18446744073709551615ULL), i));
    EXPECT_FALSE(JsonInt(nlohmann::json("3"), i));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(JsonInt(nlohmann::json(-2147483647 - 1), i));
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_FALSE(JsonFloat(nlohmann::json(1e39), f));
    EXPECT_FALSE(JsonFloat(nlohmann::json(std::numeric_limits<double>::quiet_NaN()), f));
    EXPECT_TRUE(JsonFloat(nlohmann::json(-3.25), f));
    EXPECT_EQ(f, -3.25f);
}

TEST_F(EngineTest, DamagedObjectFilesLoadNothingAndNameThePlace)
{
    std::vector<Damaged> cases = DamagedJson();
    cases.push_back({"a deep hierarchy", [] {
                         std::string s;
                         for (int i = 0; i < 20000; ++i)
                             s += R"({"name": "N", "children": [)";
                         s += R"({"name": "Leaf"})";
                         for (int i = 0; i < 20000; ++i)
                             s += "]}";
                         return s;
                     }(),
                     "nested deeper than 128 levels"});
    cases.push_back({"a position too big for a float",
                     R"({"name": "B", "transform": {"position": [0, 1e39, 0]}})", "a number out of range"});
    cases.push_back({"a zero quaternion", R"({"name": "B", "transform": {"rotation": [0, 0, 0, 0]}})",
                     "object \"B\", transform, field \"rotation\": a rotation quaternion needs a length above zero"});
    cases.push_back({"a layer index past 32 bits", R"({"name": "B", "layer": 4294967297})", "unknown layer"});
    cases.push_back({"an int field past 32 bits",
                     R"({"name": "B", "components": [{"type": "Recorder", "m_value": 4294967297}]})",
                     "expected a whole number"});
    for (const Damaged& c : cases) {
        WriteAsset("Templates/Bad.json", c.text);
        const size_t before = World::Get().objectCount();
        const std::string path = (m_assets / "Templates/Bad.json").string();
        LoadResult r = ObjectFile::LoadTree(path, *World::Get().templateScene());
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_THAT(r.error, HasSubstr(path + ": ")) << c.name;
        EXPECT_THAT(r.error, HasSubstr(c.expect)) << c.name;
        EXPECT_EQ(World::Get().objectCount(), before) << c.name;
        Scene& scene = *World::Get().templateScene();
        LoadResult s = ObjectFile::LoadSceneText(c.text, "scenes/Bad.json", scene);
        EXPECT_FALSE(s.ok()) << c.name;
    }
}

TEST_F(EngineTest, AListEntryNamingABrokenTemplateIsLeftEmpty)
{
    WriteAsset("Templates/Good.json", R"({"name": "Good", "components": [{"type": "Recorder"}]})");
    WriteAsset("Templates/Broken.json", R"({"name": "Broken", "components": [{"type": "Recorder", "m_value": 1e400}]})");
    std::vector<std::string> errors;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    Scene& scene = *World::Get().templateScene();
    LoadResult list = ObjectFile::LoadTreeText(
        R"({"name": "H", "components": [{"type": "DamagedListHolder",
            "m_items": [{"template": "Templates/Broken"}, {"template": "Templates/Good"}]}]})",
        "Templates/H.json", scene);
    ASSERT_TRUE(list.ok()) << list.error;
    auto* holder = list.roots.front()->GetComponent<DamagedListHolder>();
    ASSERT_EQ(holder->m_items.size(), 2u);
    EXPECT_FALSE(holder->m_items[0]) << "the broken entry is empty";
    EXPECT_TRUE(holder->m_items[1]);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Templates/Broken.json: not valid JSON (line 1, column "));
    // A second scene naming it reports nothing more: one line per broken file.
    ASSERT_TRUE(ObjectFile::LoadTreeText(
                    R"({"name": "H2", "components": [{"type": "DamagedListHolder", "m_items": [{"template": "Templates/Broken"}]}]})",
                    "Templates/H2.json", scene)
                    .ok());
    EXPECT_EQ(errors.size(), 1u);

    // A single field naming a broken template still fails its file.
    LoadResult one = ObjectFile::LoadTreeText(
        R"({"name": "H", "components": [{"type": "DamagedListHolder", "m_one": {"template": "Templates/Broken"}}]})",
        "Templates/H1.json", scene);
    EXPECT_FALSE(one.ok());
    EXPECT_THAT(one.error, HasSubstr("template \"Templates/Broken\" could not be loaded"));
    Log::SetSink(nullptr);
}

TEST(SettingsDamagedTest, DamagedSettingsAreRefusedWithTheFileAndPlace)
{
    const std::string dir = (std::filesystem::temp_directory_path() / ("vantrel-damaged-settings-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::vector<std::string> errors;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    Settings::Clear();
    for (const Damaged& c : DamagedJson()) {
        errors.clear();
        const std::string path = dir + "/settings.json";
        std::ofstream(path, std::ios::binary) << c.text;
        EXPECT_FALSE(Settings::LoadFile(path)) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_THAT(errors[0], HasSubstr(path + ": invalid JSON: line ")) << c.name;
        EXPECT_THAT(errors[0], HasSubstr(c.expect)) << c.name;
    }
    Log::SetSink(nullptr);
    Settings::Clear();
    std::filesystem::remove_all(dir);
}
