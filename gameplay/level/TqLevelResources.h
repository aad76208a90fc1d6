#pragma once
// TqLevelResources: the level templates of a level-loader scene. Only element 0 of
// m_levels is used; it lists the 15 templates of the scene's map, each read only when
// the loader first asks for it (the level played, or those tried in its place).
#include "engine/core/Component.h"
#include "engine/core/TemplateRef.h"

#include <string>
#include <vector>

class TqLevelEntity;

struct LevelData {
    std::string m_name;
    std::vector<eng::TemplateRef<TqLevelEntity>> m_levels; // templates, 15 per map
    void Reflect(eng::Fields& f);
};

class TqLevelResources : public eng::Behaviour {
public:
    std::vector<LevelData> m_levels;
    bool m_isOffice = false; // not used

    // The template for level id, loaded if it was not: element id modulo 15 of the first
    // list below 45, its last element from 45 on; none (logged) when the list lacks it.
    TqLevelEntity* GetLevel(int id) const;
    // The element of the first list that GetLevel(id) reads.
    size_t IndexOf(int id) const;
    // Current level index / 15 + 1.
    static int GetThemeID();

    void Reflect(eng::Fields& f) override;
};
