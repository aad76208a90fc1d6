#pragma once
// UISkins: the skins page. Two scroll lists (bottle skins, characters) behind two tabs,
// selection by pressing an owned cell, and the random unlock for a fixed price. Other
// pages grant an item by setting GotoBottleSkin / GotoCharacterSkin and opening this
// page: it owns, selects and scrolls to the item in its next frame.
#include "ui/UIPage.h"

#include <vector>

namespace eng {
class GameObject;
class Image;
class ScrollRect;
class TextGraphic;
} // namespace eng

class SkinNode;
class TqResourcesManager;
class TqUIChaSkinNode;

class UISkins : public UIPage {
public:
    static constexpr const char* BACK_BUTTON = "BackButton";
    static constexpr const char* CHA_SKIN_BUTTON = "ChaSkinButton"; // contained in cell names
    static constexpr const char* SKIN_BUTTON = "SkinButton";        // contained in cell names
    static constexpr const char* BOTTLES_BUTTON = "BottlesButton";
    static constexpr const char* CHARACTERS_BUTTON = "CharactersButton";
    static constexpr const char* VIDEO_ADS_BUTTON = "VideoAdsButton";
    static constexpr const char* UNLOCK_RANDOM_BUTTON = "UnlockRandomButton";
    static constexpr int VIDEO_PLACE = 0;   // free diamonds
    static constexpr int VIDEO_REWARD = 100;

    // A grant waiting for this page (-1: none).
    static inline int GotoBottleSkin = -1;
    static inline int GotoCharacterSkin = -1;

    eng::Ref<TqResourcesManager> m_rsManager;
    std::vector<eng::Ref<SkinNode>> m_skinNodes;             // entry i = bottle skin i
    std::vector<eng::Ref<TqUIChaSkinNode>> m_characterNodes;
    eng::Ref<eng::ScrollRect> m_bottlesList;
    eng::Ref<eng::ScrollRect> m_charactersList;
    bool m_showBottlesList = true;
    eng::Ref<eng::Image> m_bottlesButtonBar;
    eng::Ref<eng::Image> m_charactersButtonBar;
    std::string m_selectedBar;                               // sprite of the selected tab
    eng::Ref<eng::GameObject> m_unlockRandom;
    eng::Ref<eng::TextGraphic> m_priceToUnlockText;
    eng::Ref<eng::GameObject> m_videoAdsButton;              // shown only with a video ready

    void Reflect(eng::Fields& f) override;
    void OnEnable() override;
    void Update() override;
    void OnButtonClicked(eng::Button& button) override;
    void OnBackButtonDown() override; // as the back button

    void UpdateInfos();
    // Centres the cell in its list; returns it (none for an unknown id).
    SkinNode* GotoBottle(int index);
    TqUIChaSkinNode* GotoCharacter(int id);
    TqUIChaSkinNode* GetChaSkinNodeByID(int id) const;
    SkinNode* GetSkinNodeByID(int id) const;
    // The manager's table: this page's own, else the game manager's.
    TqResourcesManager* ResourcesManager() const;

private:
    void Back();
    void RandomUnlock();
    void ShowVideoButton();
    static void CentreCell(eng::ScrollRect* list, eng::GameObject& cell);
};
