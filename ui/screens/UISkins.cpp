#include "ui/screens/UISkins.h"

#include "ads/PzAdsHandler.h"
#include "data/UnlockRules.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/level/PzGameManager.h"
#include "gameplay/level/TqGameManager.h"
#include "gameplay/level/TqResourcesManager.h"
#include "ui/UIHandler.h"
#include "ui/UITextPopupMenu.h"
#include "ui/screens/SkinNode.h"
#include "ui/screens/TqUIChaSkinNode.h"
#include "ui/screens/UIDiamondText.h"

ENG_REGISTER_COMPONENT(UISkins)

namespace {

void SetActive(eng::GameObject* go, bool on)
{
    if (go)
        go->SetActive(on);
}

// The tab's bar: the selected sprite, or nothing drawn at all.
void SetBar(eng::Image* bar, const std::string& sprite)
{
    if (!bar)
        return;
    bar->SetSprite(sprite);
    bar->SetEnabled(!sprite.empty());
}
} // namespace

void UISkins::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_rsManager", m_rsManager);
    f.Field("m_skinNodes", m_skinNodes);
    f.Field("m_characterNodes", m_characterNodes);
    f.Field("m_bottlesList", m_bottlesList);
    f.Field("m_charactersList", m_charactersList);
    f.Field("m_showBottlesList", m_showBottlesList);
    f.Field("m_bottlesButtonBar", m_bottlesButtonBar);
    f.Field("m_charactersButtonBar", m_charactersButtonBar);
    f.Field("m_selectedBar", m_selectedBar);
    f.Field("m_unlockRandom", m_unlockRandom);
    f.Field("m_priceToUnlockText", m_priceToUnlockText);
    f.Field("m_videoAdsButton", m_videoAdsButton);
}

// Null when neither this page nor the game manager has the tables; callers have to allow for that.
TqResourcesManager* UISkins::ResourcesManager() const
{
    if (TqResourcesManager* rs = m_rsManager.Get())
        return rs;
    TqGameManager* gm = TqGameManager::I.Get();
    return gm ? gm->m_rsManager.Get() : nullptr;
}

void UISkins::OnEnable()
{
    if (GotoBottleSkin != -1)
        m_showBottlesList = true;
    else if (GotoCharacterSkin != -1)
        m_showBottlesList = false;
    UpdateInfos();
    m_timer = 0.0f;
    Pz::PzAdsHandler::HideBannerIfAny();
}

void UISkins::Update()
{
    UIPage::Update();
    if (!gameObject().activeSelf())
        return; // the page faded out and switched itself off this frame
    // Without the table a grant cannot be checked; it waits rather than being lost.
    if (TqResourcesManager* rs = ResourcesManager()) {
        // Handles one grant per frame: with both ids pending, the bottle goes first and the
        // character follows in the next Update, which also switches the tab.
        if (GotoBottleSkin != -1) {
            const int id = GotoBottleSkin;
            // Cleared before the check, so a bad id is logged once and not on every frame.
            GotoBottleSkin = -1;
            // A bottle id is a row index: with 20 rows, 0 to 19 pass.
            if (id >= 0 && static_cast<size_t>(id) < rs->m_skinsCondition.size()) {
                m_showBottlesList = true;
                UserData::SetBottleOwned(id, true);
                // Runs after the tab and the ownership are set, and switches the list on before
                // GotoBottle scrolls it.
                UpdateInfos();
                GotoBottle(id);
            } else {
                eng::Log::Error("UISkins: granted bottle skin " + std::to_string(id) + " is not in the table; ignored");
            }
        } else if (GotoCharacterSkin != -1) {
            const int id = GotoCharacterSkin;
            GotoCharacterSkin = -1;
            if (UnlockRules::FindCharacter(rs->m_characters, id) >= 0) {
                m_showBottlesList = false;
                UserData::SetCharacterOwned(id, true);
                UpdateInfos();
                GotoCharacter(id);
            } else {
                eng::Log::Error("UISkins: granted character " + std::to_string(id) + " is not in the table; ignored");
            }
        }
    }
    // Asked every frame, since a video can become ready while the page is open.
    ShowVideoButton();
}

void UISkins::ShowVideoButton()
{
    SetActive(m_videoAdsButton.Get(), Pz::PzGameManager::IsRewardVideoLoaded());
}

void UISkins::UpdateInfos()
{
    TqResourcesManager* rs = ResourcesManager();
    if (rs) {
        for (const auto& ref : m_skinNodes) {
            SkinNode* node = ref.Get();
            if (node && node->m_id >= 0 && static_cast<size_t>(node->m_id) < rs->m_skinsCondition.size())
                node->SetCondition(rs->m_skinsCondition[static_cast<size_t>(node->m_id)]);
        }
    }
    const bool bottles = m_showBottlesList;
    if (eng::TextGraphic* price = m_priceToUnlockText.Get())
        price->SetText(UIDiamondText::GetPriceText(bottles ? UnlockRules::UNLOCK_BOTTLE_COINS : UnlockRules::UNLOCK_CHARACTERS_COINS));
    SetBar(m_bottlesButtonBar.Get(), bottles ? m_selectedBar : std::string());
    SetBar(m_charactersButtonBar.Get(), bottles ? std::string() : m_selectedBar);
    const bool allUnlocked = !rs || (bottles ? rs->IsAllBottleUnlocked() : rs->IsAllCharacterUnlocked());
    SetActive(m_unlockRandom.Get(), !allUnlocked);
    if (eng::ScrollRect* list = m_bottlesList.Get())
        list->gameObject().SetActive(bottles);
    if (eng::ScrollRect* list = m_charactersList.Get())
        list->gameObject().SetActive(!bottles);
    if (rs) {
        for (const auto& ref : m_characterNodes) {
            TqUIChaSkinNode* node = ref.Get();
            if (node && node->m_id >= 0 && static_cast<size_t>(node->m_id) < rs->m_characters.size())
                node->SetSkin(rs->m_characters[static_cast<size_t>(node->m_id)]);
        }
    }
    ShowVideoButton();
}

// Moves the content of the list so that the cell sits in the middle of the view. The content is
// the scroll rect's own or, failing that, its first child; without either nothing moves.
void UISkins::CentreCell(eng::ScrollRect* list, eng::GameObject& cell)
{
    if (!list)
        return;
    eng::RectTransform* content = list->content();
    if (!content && !list->transform().children().empty())
        content = eng::RectTransform::Cast(list->transform().children().front());
    eng::RectTransform* cellRect = eng::RectTransform::Cast(&cell.transform());
    if (!content || !cellRect)
        return;
    const eng::RectTransform* parent = content->parentRect();
    const float height = parent ? parent->rect().height : 0.0f;
    glm::vec3 p = content->anchoredPosition3D();
    // With a view 800 high and a cell at y -1000, the content goes to -400 + 1000 = 600, which
    // puts the cell 400 below the top when both are anchored there. Nothing is clamped here: a
    // cell at -100 gives -300.
    p.y = -0.5f * height - cellRect->anchoredPosition().y;
    // Leftover scroll speed would carry the content away from the position set next.
    list->StopMovement();
    content->SetAnchoredPosition3D(p);
}

SkinNode* UISkins::GetSkinNodeByID(int id) const
{
    for (const auto& ref : m_skinNodes)
        if (SkinNode* node = ref.Get(); node && node->m_id == id)
            return node;
    return nullptr;
}

TqUIChaSkinNode* UISkins::GetChaSkinNodeByID(int id) const
{
    for (const auto& ref : m_characterNodes)
        if (TqUIChaSkinNode* node = ref.Get(); node && node->m_id == id)
            return node;
    return nullptr;
}

// Takes a position in m_skinNodes, yet callers pass a bottle id, so the cells have to be listed in
// id order for the right one to be centred.
SkinNode* UISkins::GotoBottle(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_skinNodes.size())
        return nullptr;
    SkinNode* node = m_skinNodes[static_cast<size_t>(index)].Get();
    if (node)
        CentreCell(m_bottlesList.Get(), node->gameObject());
    return node;
}

// Searches by m_id, so the order of m_characterNodes does not matter here.
TqUIChaSkinNode* UISkins::GotoCharacter(int id)
{
    TqUIChaSkinNode* node = GetChaSkinNodeByID(id);
    if (node)
        CentreCell(m_charactersList.Get(), node->gameObject());
    return node;
}

void UISkins::OnBackButtonDown()
{
    UIPage::OnBackButtonDown();
    Back();
}

void UISkins::Back()
{
    if (UIHandler* handler = UIHandler::I())
        handler->PopMenu();
    if (UserData::GetCurrLevel() > 0)
        Pz::PzAdsHandler::ShowBannerIfAny();
}

void UISkins::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    const std::string& name = button.gameObject().name();
    if (IsName(button, BACK_BUTTON)) {
        Back();
    } else if (name.find(CHA_SKIN_BUTTON) != std::string::npos) {
        TqUIChaSkinNode* node = button.GetComponentInParent<TqUIChaSkinNode>();
        if (node && !node->IsUsing() && node->IsUnlocked()) {
            UserData::SetCurrCharacter(node->m_id);
            UpdateInfos();
        }
    } else if (name.find(SKIN_BUTTON) != std::string::npos) {
        SkinNode* node = button.GetComponentInParent<SkinNode>();
        if (node && !node->IsUsing() && node->IsUnlocked()) {
            UserData::SetCurrentBottle(node->m_id);
            UpdateInfos();
        }
    } else if (IsName(button, BOTTLES_BUTTON)) {
        m_showBottlesList = true;
        UpdateInfos();
    } else if (IsName(button, CHARACTERS_BUTTON)) {
        m_showBottlesList = false;
        UpdateInfos();
    } else if (IsName(button, VIDEO_ADS_BUTTON)) {
        if (Pz::PzGameManager* gm = Pz::PzGameManager::I.Get())
            gm->ShowVideoAds(VIDEO_PLACE, VIDEO_REWARD);
    } else if (IsName(button, UNLOCK_RANDOM_BUTTON)) {
        RandomUnlock();
    }
}

void UISkins::RandomUnlock()
{
    TqResourcesManager* rs = ResourcesManager();
    if (!rs)
        return;
    // The open tab picks the table to draw from, by the same flag that sets the price text in
    // UpdateInfos.
    const RandomUnlockResult result = m_showBottlesList ? UnlockRules::RandomUnlockBottle(rs->m_skinsCondition)
                                                        : UnlockRules::RandomUnlockCharacter(rs->m_characters);
    switch (result.status) {
    case RandomUnlockStatus::Unlocked:
        UpdateInfos();
        if (result.item.kind == ItemKind::Bottle) {
            // The new mark is set after UpdateInfos, whose SetCondition call goes over the same
            // cell.
            if (SkinNode* node = GotoBottle(result.item.id))
                node->SetNewUnlocked();
        } else {
            GotoCharacter(result.item.id);
        }
        break;
    case RandomUnlockStatus::NotEnoughGems:
        // The message has two forms, chosen by whether a reward video is ready; without a pop-up
        // object the refusal passes silently.
        if (UITextPopupMenu* popup = UITextPopupMenu::instance.Get()) {
            if (Pz::PzGameManager::IsRewardVideoLoaded())
                popup->ShowOutOfFunsText(UnlockRules::NOT_ENOUGH_GEMS, this);
            else
                popup->ShowText(UnlockRules::NOT_ENOUGH_GEMS, "GOT IT", this);
        }
        break;
    case RandomUnlockStatus::AllUnlocked:
    case RandomUnlockStatus::NothingForSale:
        break; // only level and gift items are left: diamonds cannot buy them
    }
}
