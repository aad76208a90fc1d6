// Every shipped level played through the real flow: the loader scene of its number
// instantiates the template and loads the game scene, and a careful player, stopping
// the aim on the centre of each circle in turn, clears every object and wins, with no
// error on the way but the known layout faults.
#include "tests/play/KnownContentFaults.h"
#include "tests/play/PlayTestSupport.h"

#include "gameplay/level/TqLevelChecker.h"

#include <string>

namespace {

using playtest::LevelPlayTest;

class ShippedLevelTest : public LevelPlayTest, public ::testing::WithParamInterface<int> {
protected:
    std::string Log() const
    {
        std::string all;
        for (const auto& l : m_log)
            all += l + "\n";
        return all;
    }
};

TEST_P(ShippedLevelTest, PerfectPlayClearsEveryObjectAndWins)
{
    const int n = GetParam();
    UserData::SetCurrLevel(n);
    const std::string loader = TqLevelLoader::GetLoadLevelScene();
    eng::SceneManager::LoadScene(loader);
    ASSERT_TRUE(RunUntil([] { return Manager() != nullptr; }, 30)) << loader << "\n" << Errors();
    TqLevelManager* lm = Manager();
    ASSERT_TRUE(lm->m_currLevel) << Errors();
    EXPECT_EQ(lm->m_currLevel->GetLvlIDByName(), TqLevelLoader::GetLevel());
    ASSERT_TRUE(TapToPlay()) << Errors();
    const int objects = lm->m_lvlBottleLenght;
    ASSERT_GE(objects, 1);
    // A kick that reaches no cap (a layout fault) starts the aim again: one more aim.
    const auto faults = [&] { return static_cast<int>(m_errors.size()); };
    for (int aims = 0; !lm->IsFinished() && lm->m_bottleCount < objects; ++aims) {
        ASSERT_LT(aims, objects + faults()) << "more aims than objects\n" << Errors();
        const int before = lm->m_bottleCount;
        const bool aimed = AimPerfect();
        if (lm->m_bottleCount > before)
            continue; // cleared while aiming (a cap knocked off, or a contact before the stop)
        ASSERT_TRUE(aimed) << "object " << before << " of " << objects << "\n" << Errors();
        const int faultsBefore = faults();
        ASSERT_TRUE(RunUntil([&] { return lm->m_bottleCount > before || lm->IsFinished() || faults() > faultsBefore; },
                             400))
            << "object " << before << " of " << objects << "\n" << Errors();
        ASSERT_FALSE(lm->IsFinished() && lm->m_bottleCount <= before)
            << "lost at object " << before << " of " << objects << "\n" << Log();
    }
    ASSERT_TRUE(RunUntil([&] { return lm->IsFinished(); }, 600));
    // The win sequence advances the level.
    EXPECT_TRUE(RunUntil([&] { return UserData::GetCurrLevel() == n + 1; }, 900)) << Errors();
    for (const std::string& e : m_errors)
        EXPECT_TRUE(e.find("content fault") != std::string::npos && playtest::FindKnownContentFault(e)) << e;
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, ::testing::Range(1, TqLevelChecker::LEVEL_COUNT),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param + 1); });

} // namespace
