#include "gameplay/level/TqResourcesManager.h"

#include "data/UnlockRules.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <algorithm>

namespace {

// max(id, 0) modulo count; count > 0.
size_t WrapId(int id, size_t count) { return static_cast<size_t>(std::max(id, 0)) % count; }

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

} // namespace

const CharacterSkin* TqResourcesManager::GetCurrentCharacterInfo() const
{
    if (m_characters.empty())
        return nullptr;
    const int current = UserData::GetCurrCharacter();
    for (const CharacterSkin& c : m_characters) {
        if (c.id == current)
            return &c;
    }
    // -1 is "none chosen yet"; an id the table lacks comes from a damaged store: it is
    // corrected once, so that the player wears what the screens show.
    if (current != -1) {
        eng::Log::Error("TqResourcesManager: stored " + std::string(UserData::CURR_CHARACTER) + " is " +
                        std::to_string(current) + ", not a character of the game; using " +
                        std::to_string(m_characters.front().id));
        UserData::SetCurrCharacter(m_characters.front().id);
    }
    return &m_characters.front();
}

bool TqResourcesManager::IsAllBottleUnlocked() const { return UnlockRules::IsAllBottleUnlocked(m_skinsCondition); }

bool TqResourcesManager::IsAllCharacterUnlocked() const { return UnlockRules::IsAllCharacterUnlocked(m_characters); }

std::vector<int> TqResourcesManager::GetLockedBottleList() const
{
    return UnlockRules::GetLockedBottleList(m_skinsCondition);
}

std::vector<int> TqResourcesManager::GetLockedCharacterList() const
{
    return UnlockRules::GetLockedCharacterList(m_characters);
}

const Gift* TqResourcesManager::GetDailyGift(int day) const
{
    // The clamp comes before the cast, since a negative day would turn into a huge unsigned index.
    // Days do not wrap: with 9 gifts, day 8 is the last and day 9 gives null.
    const size_t index = static_cast<size_t>(std::max(day, 0));
    return index < m_dailyRewards.size() ? &m_dailyRewards[index] : nullptr;
}

std::string TqResourcesManager::GetBottleIcon(int id) const
{
    // WrapId divides by the list size, so an empty list must leave here.
    if (m_skinsCondition.empty())
        return {};
    // With 12 skins, id 14 gives entry 2 and id -1 gives entry 0.
    return m_skinsCondition[WrapId(id, m_skinsCondition.size())].m_icon;
}

std::string TqResourcesManager::GetCharacterIcon(int id) const
{
    if (m_characters.empty())
        return {};
    // Picks by position, not by the record's id, so the icon is right only while the two agree;
    // Problems reports where they differ.
    return m_characters[WrapId(id, m_characters.size())].icon;
}

void TqResourcesManager::CheckFreeSkins() const
{
    for (size_t i = 0; i < m_skinsCondition.size(); ++i) {
        const SkinCondition& s = m_skinsCondition[i];
        // The position i is the skin id. A price of 1 or more, a progress condition or a place
        // among the daily rewards each leaves the skin locked until earned.
        if (s.Coins < 1 && !s.IsProgressContidion() && !s.InDailyReward)
            UserData::SetBottleOwned(static_cast<int>(i), false);
    }
}

std::vector<std::string> TqResourcesManager::Problems() const
{
    std::vector<std::string> problems;
    const int bottles = static_cast<int>(m_skinsCondition.size());
    for (size_t i = 0; i < m_characters.size(); ++i) {
        const CharacterSkin& c = m_characters[i];
        if (c.id != static_cast<int>(i))
            problems.push_back("m_characters[" + std::to_string(i) + "] " + Quoted(c.Name) + " has id " +
                               std::to_string(c.id) + "; a character's id is its position");
    }
    // With 7 gifts, GetDailyGift would answer null for days 7 and 8 of the cycle.
    if (m_dailyRewards.size() < static_cast<size_t>(MIN_DAILY_GIFTS))
        problems.push_back("m_dailyRewards holds " + std::to_string(m_dailyRewards.size()) + " gifts; the cycle needs " +
                           std::to_string(MIN_DAILY_GIFTS));
    for (size_t i = 0; i < m_dailyRewards.size(); ++i) {
        const Gift& g = m_dailyRewards[i];
        const std::string where = "m_dailyRewards[" + std::to_string(i) + "] " + Quoted(g.Name);
        // Counts the kinds, not the amounts: coins plus a bottle makes 2 and is reported.
        const int kinds = (g.HasCoins() ? 1 : 0) + (g.HasBottle() ? 1 : 0) + (g.HasCharacter() ? 1 : 0);
        if (kinds == 0)
            problems.push_back(where + " gives nothing");
        else if (kinds > 1)
            problems.push_back(where + " gives more than one kind of thing; only one is given");
        // Bottle ids are positions, so comparing with the table size is enough: with 12 skins, 12
        // is the first bad id. Characters are searched by id instead, and a negative result means
        // none was found.
        if (g.HasBottle() && g.BottleID >= bottles)
            problems.push_back(where + " names bottle skin " + std::to_string(g.BottleID) + ", which is not in the table");
        if (g.HasCharacter() && UnlockRules::FindCharacter(m_characters, g.CharacterID) < 0)
            problems.push_back(where + " names character " + std::to_string(g.CharacterID) +
                               ", which is not in the table");
    }
    return problems;
}

void TqResourcesManager::OnValidate()
{
    const std::string owner = "TqResourcesManager on " + Quoted(gameObject().name()) + ": ";
    for (const std::string& problem : Problems())
        eng::Log::Error(owner + problem);
}

void TqResourcesManager::Reflect(eng::Fields& f)
{
    f.Field("m_skinsCondition", m_skinsCondition);
    f.Field("m_characters", m_characters);
    f.Field("m_dailyRewards", m_dailyRewards);
    f.Field("m_recapTargets", m_recapTargets);
}

ENG_REGISTER_COMPONENT(TqResourcesManager)
