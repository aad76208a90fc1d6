#pragma once
// TqGameManager: the game's manager over the maker's PzGameManager. It holds the
// resources table and answers questions about the player's characters; the static
// queries return none while no instance exists.
#include "gameplay/level/PzGameManager.h"

#include <optional>
#include <string>

struct CharacterSkin;
class TqResourcesManager;

class TqGameManager : public Pz::PzGameManager {
public:
    enum VideoPlace : int { FreeCoins = 0, x5Coins = 1 };

    static constexpr const char* UNLOCKED_FORMAT = "{0}/{1}";
    static constexpr const char* OK = "OK";

    static inline eng::Ref<TqGameManager> I;

    eng::Ref<TqResourcesManager> m_rsManager;

    // Switches to the next owned character in table order (wrapping) and returns the
    // now current record.
    static const CharacterSkin* NextCharacter();
    static const CharacterSkin* GetCurrCharacter();
    static std::optional<std::string> GetCurrCharacterIcon();
    // "{owned}/{all}" over the characters of the table.
    static std::optional<std::string> GetNumberCharacterUnlockedString();

    // The base's request; when it fails the notice shows the button "OK".
    bool ShowVideoAds(int p, int extraData) override;
    // Grants the place's reward on success: 100 diamonds, or the x3 flag of the level end.
    void OnRewared(bool success) override;

    void Awake() override;
    void OnDestroy() override;
    void Reflect(eng::Fields& f) override;
};
