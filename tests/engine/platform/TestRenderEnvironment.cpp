/*
 * Checks how RenderEnvironment components drive the process-wide RenderSettings::Current. FromFile
 * wraps component JSON in an object file, loads it into the template scene and instantiates a live
 * copy, whose settings then take effect. Tests read the outcome from Current, or from the
 * component's own settings. Engine and RenderSettings are reset on both sides of each test,
 * because an environment left over would change what the next one sees.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFile.h"
#include "engine/core/World.h"
#include "engine/render/gl/RenderEnvironment.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ResetAll();
        RenderSettings::Reset();
        // Info lines are dropped, so m_lines[0] is the first warning or error and not routine
        // loading output.
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level != LogLevel::Info)
                m_lines.emplace_back(line);
        });
    }
    void TearDown() override
    {
        Engine::ResetAll();
        RenderSettings::Reset();
        Log::SetSink(nullptr);
    }
    // ASSERT macros need a function returning void, so a failed load is recorded with EXPECT and
    // returned as null. Callers assert on the pointer before using it.
    RenderEnvironment* FromFile(const std::string& components)
    {
        // The text goes between the array brackets as it stands, so it may hold several components
        // separated by commas.
        const LoadResult r = ObjectFile::LoadTreeText(R"({"name": "Scenery", "components": [)" + components + "]}",
                                                      "Templates/Scenery.json", *World::Get().templateScene());
        EXPECT_TRUE(r.ok()) << r.error;
        if (!r.ok())
            return nullptr;
        GameObject* live = Instantiate(*r.roots.at(0));
        return live ? live->GetComponent<RenderEnvironment>() : nullptr;
    }
    std::vector<std::string> m_lines;
};

TEST_F(EnvironmentTest, AThemeFillsEveryFieldAndFieldsBesideItOverride)
{
    // Both kinds of field are checked: the colours must come from the theme, while 90 and -0.5
    // must replace its values.
    RenderEnvironment* env = FromFile(R"({"type": "RenderEnvironment", "theme": "desert", "fogEnd": 90, "groundHeight": -0.5})");
    ASSERT_NE(env, nullptr);
    const RenderSettings desert = RenderSettings::Desert();
    const RenderSettings& now = RenderSettings::Current();
    EXPECT_EQ(now.skyHorizon, desert.skyHorizon);
    EXPECT_EQ(now.groundColour, desert.groundColour);
    EXPECT_TRUE(now.ground);
    EXPECT_FLOAT_EQ(now.fogEnd, 90.0f);
    EXPECT_FLOAT_EQ(now.groundHeight, -0.5f);

    // A copy is the same environment, overrides included.
    GameObject* copy = Instantiate(env->gameObject());
    EXPECT_FLOAT_EQ(copy->GetComponent<RenderEnvironment>()->settings().fogEnd, 90.0f);
    EXPECT_EQ(copy->GetComponent<RenderEnvironment>()->settings().skyHorizon, desert.skyHorizon);
}

TEST_F(EnvironmentTest, TheLastEnabledWinsAndTheDefaultsReturnWhenAllAreGone)
{
    RenderEnvironment* meadow = FromFile(R"({"type": "RenderEnvironment", "theme": "meadow"})");
    RenderEnvironment* snow = FromFile(R"({"type": "RenderEnvironment", "theme": "snow"})");
    ASSERT_TRUE(meadow && snow);
    EXPECT_EQ(RenderEnvironment::active(), snow);
    EXPECT_EQ(RenderSettings::Current().groundColour, RenderSettings::Snow().groundColour);
    // Meadow stayed enabled beneath snow, so switching snow off brings meadow's colours back
    // without reloading anything.
    snow->gameObject().SetActive(false);
    EXPECT_EQ(RenderSettings::Current().groundColour, RenderSettings::Meadow().groundColour);
    // Immediate destruction lets the next lines see the defaults without running a frame.
    DestroyImmediate(&meadow->gameObject());
    EXPECT_EQ(RenderEnvironment::active(), nullptr);
    EXPECT_EQ(RenderSettings::Current().groundColour, RenderSettings().groundColour);
    EXPECT_FALSE(RenderSettings::Current().ground);
}

TEST_F(EnvironmentTest, BadValuesAreReportedAndMadeSafe)
{
    // Three separate faults: a theme that does not exist, fog that starts at 50 but ends at 10,
    // and a direction of zero length.
    RenderEnvironment* env = FromFile(R"({"type": "RenderEnvironment", "theme": "lava", "fogStart": 50, "fogEnd": 10,
                                         "lightDirection": [0, 0, 0]})");
    ASSERT_NE(env, nullptr);
    ASSERT_GE(m_lines.size(), 3u);
    // The theme is expected to be reported first, and the message names the object so that its
    // file can be found.
    EXPECT_NE(m_lines[0].find("unknown theme \"lava\""), std::string::npos) << m_lines[0];
    EXPECT_NE(m_lines[0].find("Scenery"), std::string::npos) << m_lines[0];
    // A reversed fog range switches fog off.
    EXPECT_FALSE(env->settings().fog);
    // A zero vector cannot be normalised, so a usable direction has to take its place.
    EXPECT_GT(glm::length(env->settings().lightDirection), 0.5f);
}

} // namespace
