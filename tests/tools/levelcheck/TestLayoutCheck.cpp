// The layout checks on copies of shipped levels, each with one fault a player met: a
// bottle placed 1 cm into the stand beside it, a cap out of the character's reach, and
// a circle beyond the aim's sweep. Each must be named with its object and distance; the
// shipped levels themselves pass (CTest runs levelcheck over every one of them).
#include "tools/levelcheck/LayoutCheck.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string FIXTURES = std::string(VANTREL_SOURCE_DIR) + "/tests/tools/levelcheck/fixtures/";

class LayoutCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldAssets = eng::Resources::AssetDir();
        eng::Resources::SetAssetDir(std::string(VANTREL_SOURCE_DIR) + "/assets");
        eng::Settings::Clear();
        ASSERT_TRUE(eng::Settings::LoadDefault());
        eng::Physics::ResetSettings();
        ASSERT_TRUE(eng::Physics::LoadSettings());
        eng::Application::isHeadless = true;
    }
    void TearDown() override
    {
        eng::Engine::ResetAll();
        eng::Physics::ResetSettings();
        eng::Settings::Clear();
        eng::Log::SetSink(nullptr);
        eng::Resources::SetAssetDir(m_oldAssets);
    }

    static std::string Lines(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }

    std::string m_oldAssets;
};

struct Fault {
    const char* file;    // under the fixtures folder
    const char* object;  // the object the line must name
    const char* what;    // what the line must say
    const char* figure;  // the distance it must give
};

TEST_F(LayoutCheckTest, EachFaultIsNamedWithItsObjectAndDistance)
{
    const Fault faults[] = {
        {"overlap/Level22.json", "\"Level22/O04_BottleClassic/Body\"", "overlaps \"Level22/Stand_O07_BottleFlask\"",
         "by 1.0 cm"},
        {"reach/Level25.json", "\"Level25/O05_BottleFlask\"", "never touches its cap", "1.70 m from where the character stands"},
        {"sweep/Level27.json", "\"Level27/O09_BottleFlask\"", "outside the aim's sweep", "44 px"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.file);
        const levelcheck::Findings found = levelcheck::CheckFile(FIXTURES + f.file, f.file);
        ASSERT_FALSE(found.problems.empty()) << Lines(found.notes);
        const std::string& line = found.problems.front();
        EXPECT_EQ(line.rfind(std::string(f.file) + ": object " + f.object, 0), 0u) << line;
        EXPECT_NE(line.find(f.what), std::string::npos) << line;
        EXPECT_NE(line.find(f.figure), std::string::npos) << line;
        // Only the planted fault: the rest of the copy is as sound as the shipped level.
        for (const std::string& p : found.problems)
            EXPECT_NE(p.find(f.object), std::string::npos) << Lines(found.problems);
    }
}

TEST_F(LayoutCheckTest, TheMendedShippedLevelPasses)
{
    const std::string file = std::string(VANTREL_SOURCE_DIR) + "/assets/Levels/Level22.json";
    const levelcheck::Findings found = levelcheck::CheckFile(file, "Levels/Level22.json");
    EXPECT_TRUE(found.problems.empty()) << Lines(found.problems);
}

TEST_F(LayoutCheckTest, AFileThatIsNoLevelIsAProblemNotACrash)
{
    const std::string file = std::string(VANTREL_SOURCE_DIR) + "/assets/Levels/Props/StandPlank.json";
    const levelcheck::Findings found = levelcheck::CheckFile(file, "Props/StandPlank.json");
    ASSERT_EQ(found.problems.size(), 1u) << Lines(found.problems);
    EXPECT_NE(found.problems.front().find("has no TqLevelEntity"), std::string::npos) << found.problems.front();
}

} // namespace
