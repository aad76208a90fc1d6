#include "gameplay/level/TqLevelResources.h"

#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "gameplay/level/TqLevelEntity.h"
#include "gameplay/level/TqLevelLoader.h"

#include <algorithm>

void LevelData::Reflect(eng::Fields& f)
{
    f.Field("m_name", m_name);
    f.Field("m_levels", m_levels);
}

TqLevelEntity* TqLevelResources::GetLevel(int id) const
{
    const std::string owner = "TqLevelResources on \"" + gameObject().name() + "\": ";
    if (m_levels.empty() || m_levels.front().m_levels.empty()) {
        eng::Log::Error(owner + "m_levels[0] lists no level templates");
        return nullptr;
    }
    const auto& list = m_levels.front().m_levels;
    const size_t index = IndexOf(id);
    TqLevelEntity* level = index < list.size() ? list[index].Get() : nullptr;
    if (!level) {
        eng::Log::Error(owner + "m_levels[0].m_levels[" + std::to_string(index) + "] is missing (level id " +
                        std::to_string(id) + ")");
        return nullptr;
    }
    return level;
}

size_t TqLevelResources::IndexOf(int id) const
{
    if (id < TqLevelLoader::FIXED_LEVELS)
        return static_cast<size_t>(std::max(id, 0) % TqLevelLoader::LEVELS_PER_MAP);
    return m_levels.empty() || m_levels.front().m_levels.empty() ? 0 : m_levels.front().m_levels.size() - 1;
}

int TqLevelResources::GetThemeID() { return UserData::GetCurrLevel() / TqLevelLoader::LEVELS_PER_MAP + 1; }

void TqLevelResources::Reflect(eng::Fields& f)
{
    f.Field("m_levels", m_levels);
    f.Field("m_isOffice", m_isOffice);
}

ENG_REGISTER_COMPONENT(TqLevelResources)
