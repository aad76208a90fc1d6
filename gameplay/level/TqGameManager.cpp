#include "gameplay/level/TqGameManager.h"

#include "data/CharacterSkin.h"
#include "data/UserData.h"
#include "engine/core/Reflect.h"
#include "engine/core/Log.h"
#include "gameplay/level/TqLevelManager.h"
#include "gameplay/level/TqResourcesManager.h"

#include <algorithm>
#include <vector>

namespace {

const TqResourcesManager* Table()
{
    TqGameManager* gm = TqGameManager::I.Get();
    return gm ? gm->m_rsManager.Get() : nullptr;
}

std::string Format(std::string pattern, int a, int b)
{
    // The pattern must hold both "{0}" and "{1}", since replace throws std::out_of_range when find
    // returns npos. With 3 and 12, "{0}/{1}" becomes "3/12".
    pattern.replace(pattern.find("{0}"), 3, std::to_string(a));
    pattern.replace(pattern.find("{1}"), 3, std::to_string(b));
    return pattern;
}

} // namespace

const CharacterSkin* TqGameManager::NextCharacter()
{
    const TqResourcesManager* table = Table();
    if (!table)
        return nullptr;
    std::vector<int> owned;
    for (const CharacterSkin& c : table->m_characters)
        if (UserData::IsCharacterOwned(c.id))
            owned.push_back(c.id);
    if (owned.empty())
        return table->GetCurrentCharacterInfo();
    const auto it = std::find(owned.begin(), owned.end(), UserData::GetCurrCharacter());
    const int i = it == owned.end() ? -1 : static_cast<int>(it - owned.begin());
    // The modulo wraps the step: with three owned and the current one at index 2, (2 + 1) % 3
    // gives 0. A single owned character gives 1 % 1 = 0 and stays current.
    UserData::SetCurrCharacter(owned[static_cast<size_t>(std::max(i, 0) + 1) % owned.size()]);
    return table->GetCurrentCharacterInfo();
}

const CharacterSkin* TqGameManager::GetCurrCharacter()
{
    const TqResourcesManager* table = Table();
    return table ? table->GetCurrentCharacterInfo() : nullptr;
}

std::optional<std::string> TqGameManager::GetCurrCharacterIcon()
{
    const CharacterSkin* c = GetCurrCharacter();
    if (!c)
        return std::nullopt;
    return c->icon;
}

std::optional<std::string> TqGameManager::GetNumberCharacterUnlockedString()
{
    const TqResourcesManager* table = Table();
    if (!table)
        return std::nullopt;
    const int all = static_cast<int>(table->m_characters.size());
    const int owned = static_cast<int>(std::count_if(table->m_characters.begin(), table->m_characters.end(),
                                                     [](const CharacterSkin& c) { return UserData::IsCharacterOwned(c.id); }));
    return Format(UNLOCKED_FORMAT, owned, all);
}

bool TqGameManager::ShowVideoAds(int p, int extraData)
{
    const bool shown = PzGameManager::ShowVideoAds(p, extraData);
    if (!shown)
        ShowNotice(OK);
    return shown;
}

void TqGameManager::OnRewared(bool success)
{
    if (success) {
        if (m_videoAdsPosition == x5Coins)
            TqLevelManager::X5COINS = true;
        else if (m_videoAdsPosition == FreeCoins && m_videoAdsExtraData > 0)
            UserData::AddDiamonds(m_videoAdsExtraData);
    }
    eng::Log::Info(std::string("reward video ") + std::to_string(m_videoAdsPosition) +
                   (success ? ": watched to the end" : ": not earned"));
    PzGameManager::OnRewared(success);
}

void TqGameManager::Awake()
{
    PzGameManager::Awake();
    I = this;
}

void TqGameManager::OnDestroy()
{
    if (I.Get() == this)
        I = nullptr;
    PzGameManager::OnDestroy();
}

void TqGameManager::Reflect(eng::Fields& f)
{
    PzGameManager::Reflect(f);
    f.Field("m_rsManager", m_rsManager);
}

ENG_REGISTER_COMPONENT(TqGameManager)
