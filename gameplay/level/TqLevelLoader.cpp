#include "gameplay/level/TqLevelLoader.h"

#include "data/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/GameObject.h"
#include "gameplay/level/TqLevelChecker.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/level/TqLevelResources.h"
#include "ui/FadeOutScreen.h"

#include <algorithm>
#include <vector>

int TqLevelLoader::CurrentLevel()
{
    const int n = UserData::GetCurrLevel();
    if (n >= 0)
        return n;
    // Only a damaged store holds a negative level; it plays as the first one.
    eng::Log::Error("TqLevelLoader: stored " + std::string(UserData::CURR_LEVEL) + " is " + std::to_string(n) +
                    "; playing level 0");
    return 0;
}

bool TqLevelLoader::IsRandomLevelAllowed(int level)
{
    // Level 17 gives 18 % 3 == 0 and is refused, while 15 and 16 pass.
    if ((level + 1) % 3 == 0)
        return false;
    const auto recent = UserData::GetLastRandomLevels();
    return std::find(recent.begin(), recent.end(), level) == recent.end();
}

int TqLevelLoader::DrawRandomLevel()
{
    // 20 ids qualify and at most 5 are recent, so the draw always ends.
    while (true) {
        // A value of 0.5 gives 15 + 14 = 29, which the filter refuses (30 % 3 == 0), so the loop
        // draws again.
        const int level = FIRST_RANDOM_LEVEL + static_cast<int>(eng::Random::Value() * 29.0f);
        if (IsRandomLevelAllowed(level))
            return level;
    }
}

int TqLevelLoader::GetLevel()
{
    const int n = CurrentLevel();
    if (n < FIXED_LEVELS)
        return n;
    // A stored id in range is reused, so repeated calls agree; -1 stands for none stored and leads
    // to a draw without an error message.
    const int stored = UserData::GetLastLevelPlaying();
    if (stored >= FIRST_RANDOM_LEVEL && stored <= LAST_RANDOM_LEVEL)
        return stored;
    if (stored != -1)
        eng::Log::Error("TqLevelLoader: stored " + std::string(UserData::LAST_LEVEL_PLAYING) + " is " +
                        std::to_string(stored) + ", not a random level; drawing a new one");
    const int level = DrawRandomLevel();
    UserData::SetLastLevelPlaying(level);
    return level;
}

std::string TqLevelLoader::GetLoadLevelScene()
{
    const int n = CurrentLevel();
    if (n == 0)
        return FIRST_LEVEL_SCENE;
    const int id = GetLevel();
    // Ids 0..14 give map 0, 15..29 map 1 and those from 30 on map 2; the scene name takes map + 1.
    const int map = id < 2 * LEVELS_PER_MAP ? id / LEVELS_PER_MAP : 2;
    if (n >= FIXED_LEVELS)
        return map < 2 ? MAP2_RANDOM_SCENE : MAP3_RANDOM_SCENE;
    return UserData::FormatKey(MAP_SCENE_FORMAT, map + 1);
}

bool TqLevelLoader::CheckLevel()
{
    if (m_level)
        return true;
    eng::SceneManager::LoadScene(GetLoadLevelScene());
    return false;
}

namespace {

void FadeScreenToBlack()
{
    if (FadeOutScreen* fade = FadeOutScreen::Instance())
        fade->Reset(1.0f);
}

void FadeScreenBackToClear()
{
    if (FadeOutScreen* fade = FadeOutScreen::Instance())
        fade->BeginFade(-1, 2.0f);
}

std::vector<std::string> LevelProblems(const TqLevelEntity& level)
{
    return TqLevelChecker::Check(level, TqLevelChecker::FileOf(level.gameObject().name()));
}

} // namespace

TqLevelEntity* TqLevelLoader::InstantiateLevel(const TqLevelResources& resources, int id)
{
    if (resources.m_levels.empty() || resources.m_levels.front().m_levels.empty()) {
        resources.GetLevel(id); // logs what is missing
        return nullptr;
    }
    // A broken template is never played; the next sound one of the map stands in. Only
    // the templates tried are read. One that cannot be loaded at all reads as none (its
    // file's error is logged once).
    const auto& list = resources.m_levels.front().m_levels;
    const size_t start = std::min(resources.IndexOf(id), list.size() - 1);
    for (size_t k = 0; k < list.size(); ++k) {
        const TqLevelEntity* level = list[(start + k) % list.size()].Get();
        if (!level)
            continue;
        const std::vector<std::string> problems = LevelProblems(*level);
        if (!problems.empty()) {
            for (const std::string& p : problems)
                eng::Log::Error(p);
            eng::Log::Error("TqLevelLoader: level \"" + level->gameObject().name() + "\" is broken and is not played");
            continue;
        }
        for (const std::string& p : TqLevelChecker::CheckLook(*level, TqLevelChecker::FileOf(level->gameObject().name())))
            eng::Log::Error(p);
        eng::GameObject* copy = eng::Instantiate(level->gameObject());
        if (!copy)
            return nullptr;
        eng::DontDestroyOnLoad(copy);
        return copy->GetComponent<TqLevelEntity>();
    }
    eng::Log::Error("TqLevelLoader: no playable level for id " + std::to_string(id));
    return nullptr;
}

void TqLevelLoader::Awake()
{
    FadeScreenToBlack();
    m_level = nullptr;
    const auto* resources = GetComponent<TqLevelResources>();
    if (!resources) {
        eng::Log::Error("TqLevelLoader on \"" + gameObject().name() + "\": no TqLevelResources beside it");
        return;
    }
    m_level = InstantiateLevel(*resources, GetLevel());
    IsFirstLoad = false;
    // Without a level the game scene would send the flow straight back here.
    if (!m_level)
        return;
    eng::SceneManager::LoadScene(GAME_SCENE);
    FadeScreenBackToClear();
}

ENG_REGISTER_COMPONENT(TqLevelLoader)
