#pragma once
// TqResourcesManager: the table of bottle skins, characters and daily gifts that the
// game manager, the screens and the level manager read. Authored as a template
// ("Resources/ResourcesTable"); a bottle skin's id is its position in m_skinsCondition,
// a character's id is its `id` (equal to its position). Ownership lives in UserData;
// the rules over the table are UnlockRules.
#include "data/CharacterSkin.h"
#include "data/Gift.h"
#include "data/SkinCondition.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

class TqResourcesManager : public eng::Behaviour {
public:
    static constexpr const char* TEMPLATE_PATH = "Resources/ResourcesTable";
    static constexpr int MIN_DAILY_GIFTS = 9;

    std::vector<SkinCondition> m_skinsCondition;
    std::vector<CharacterSkin> m_characters;
    std::vector<Gift> m_dailyRewards;
    std::vector<std::string> m_recapTargets; // not used

    // The record of the current character; the first record when no id matches; none
    // for an empty table.
    const CharacterSkin* GetCurrentCharacterInfo() const;
    bool IsAllBottleUnlocked() const;
    bool IsAllCharacterUnlocked() const;
    // Bottle skin ids, and character table positions, of locked items with a price.
    std::vector<int> GetLockedBottleList() const;
    std::vector<int> GetLockedCharacterList() const;
    // Gift entry `day` (0-based; a negative day counts as 0); none past the list's end.
    const Gift* GetDailyGift(int day) const;
    // Icons by id: a negative id counts as 0, a too large one wraps around; empty for
    // an empty list.
    std::string GetBottleIcon(int id) const;
    std::string GetCharacterIcon(int id) const;
    // Owns every bottle skin that no rule could ever unlock (no price, no level, not a
    // gift), keeping the bottle skin in use.
    void CheckFreeSkins() const;

    // Problems of the table, one line each (empty when sound). OnValidate logs them.
    std::vector<std::string> Problems() const;

    void OnValidate() override;
    void Reflect(eng::Fields& f) override;
};
