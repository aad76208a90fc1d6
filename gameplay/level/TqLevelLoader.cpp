#include "gameplay/level/TqLevelLoader.h"

#include "data/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"

#include <algorithm>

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
    if ((level + 1) % 3 == 0)
        return false;
    const auto recent = UserData::GetLastRandomLevels();
    return std::find(recent.begin(), recent.end(), level) == recent.end();
}

int TqLevelLoader::DrawRandomLevel()
{
    // 20 ids qualify and at most 5 are recent, so the draw always ends.
    while (true) {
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
    const int map = id < 2 * LEVELS_PER_MAP ? id / LEVELS_PER_MAP : 2;
    if (n >= FIXED_LEVELS)
        return map < 2 ? MAP2_RANDOM_SCENE : MAP3_RANDOM_SCENE;
    return UserData::FormatKey(MAP_SCENE_FORMAT, map + 1);
}

ENG_REGISTER_COMPONENT(TqLevelLoader)
