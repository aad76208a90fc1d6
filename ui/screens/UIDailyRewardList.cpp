#include "ui/screens/UIDailyRewardList.h"

#include "ads/PzAdsHandler.h"
#include "app/PzAudioManager.h"
#include "data/UnlockRules.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/TextGraphic.h"
#include "gameplay/level/TqGameManager.h"
#include "gameplay/level/TqResourcesManager.h"
#include "ui/UIHandler.h"
#include "ui/screens/DailyRewardNode.h"
#include "ui/screens/UISkins.h"

#include <string>

ENG_REGISTER_COMPONENT(UIDailyRewardList)

namespace {

constexpr const char* COLLECT_BUTTON = "CollectButton";

// The picture of a gift: the sprite and the caption under it.
struct GiftLook {
    std::string sprite;
    std::string type;
};

// Coins share one icon and carry the amount as caption, so 50 coins read "50"; a bottle or
// character has its own icon and a fixed caption. A character id that is not in the table gives an
// empty sprite, and UpdateList then hides the picture but keeps the caption.
GiftLook LookOf(const Gift& gift, const TqResourcesManager& rs, const std::string& coinIcon)
{
    switch (gift.Kind()) {
    case GiftKind::Coins:
        return {coinIcon, std::to_string(gift.Coins)};
    case GiftKind::Bottle:
        return {rs.GetBottleIcon(gift.BottleID), "BOTTLE"};
    case GiftKind::Character: {
        const int index = UnlockRules::FindCharacter(rs.m_characters, gift.CharacterID);
        return {index >= 0 ? rs.m_characters[static_cast<size_t>(index)].icon : std::string(), "CHARACTER"};
    }
    case GiftKind::None:
        break;
    }
    return {};
}

// Gives 0 for a sprite the catalog does not know; UpdateList then keeps the scale at 1 instead of
// dividing by zero.
float SpriteHeight(const std::string& sprite)
{
    const eng::SpriteInfo* info = eng::SpriteCatalog::Find(sprite);
    return info ? info->size.y : 0.0f;
}

} // namespace

void UIDailyRewardList::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_rsManager", m_rsManager);
    f.Field("m_claimText", m_claimText);
    f.Field("m_rewardNodes", m_rewardNodes);
    f.Field("m_coinIcon", m_coinIcon);
    f.Field("m_bottleIcon", m_bottleIcon);
    f.Field("m_currencyText", m_currencyText);
}

void UIDailyRewardList::Awake()
{
    I = this;
    UIPage::Awake();
}

void UIDailyRewardList::OnDestroy()
{
    if (I.Get() == this)
        I = nullptr;
}

void UIDailyRewardList::OnEnable() { UpdateList(); }

TqResourcesManager* UIDailyRewardList::Resources() const
{
    if (TqResourcesManager* rs = m_rsManager.Get())
        return rs;
    const TqGameManager* gm = TqGameManager::I.Get();
    return gm ? gm->m_rsManager.Get() : nullptr;
}

void UIDailyRewardList::UpdateList()
{
    const TqResourcesManager* rs = Resources();
    const float referenceHeight = SpriteHeight(m_bottleIcon);
    for (size_t i = 0; i < m_rewardNodes.size(); ++i) {
        DailyRewardNode* node = m_rewardNodes[i].Get();
        if (!node)
            continue;
        // Days count from 1 and gifts from 0: the first cell is day 1 and shows gift 0.
        node->m_id = static_cast<int>(i) + 1;
        const Gift* gift = rs ? rs->GetDailyGift(static_cast<int>(i)) : nullptr;
        // A list shorter than the page: the cells past its end stay hidden.
        node->gameObject().SetActive(gift != nullptr);
        if (!gift)
            continue;
        const GiftLook look = LookOf(*gift, *rs, m_coinIcon);
        if (eng::Image* pic = node->m_pic.Get()) {
            pic->gameObject().SetActive(!look.sprite.empty());
            pic->SetSprite(look.sprite);
            pic->SetNativeSize();
            const float height = SpriteHeight(look.sprite);
            // Brings pictures to the height of m_bottleIcon: with a reference of 200, a sprite 100
            // high gets scale 2. Width scales alike, so the proportions hold.
            const float scale = height > 0.0f && referenceHeight > 0.0f ? referenceHeight / height : 1.0f;
            pic->transform().SetLocalScale(glm::vec3(scale));
        }
        if (eng::TextGraphic* type = node->m_typeText.Get())
            type->SetText(look.type);
        if (eng::TextGraphic* day = node->m_dayText.Get())
            day->SetText("DAY " + std::to_string(node->m_id));
    }

    const int day = UserData::GetConsecutiveDays();
    // The cells have their m_id by now; the hidden ones are told the day as well.
    for (const auto& ref : m_rewardNodes)
        if (DailyRewardNode* node = ref.Get())
            node->SetDay(day);
    m_currentDayIndex = day;
    if (eng::TextGraphic* claim = m_claimText.Get()) {
        claim->SetText("CLAIM DAY " + std::to_string(day));
        // Brings back the button that an earlier collect has hidden.
        if (eng::Transform* button = claim->transform().parent())
            button->gameObject().SetActive(true);
    }
}

void UIDailyRewardList::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    if (!IsName(button, COLLECT_BUTTON))
        return;

    const TqResourcesManager* rs = Resources();
    // Day 0 (nothing counted yet) would read as day 1 through the negative-day rule.
    const Gift* gift = rs && m_currentDayIndex >= 1 ? rs->GetDailyGift(m_currentDayIndex - 1) : nullptr;
    const GiftClaim claim =
        rs ? UnlockRules::ClaimGift(gift, rs->m_skinsCondition, rs->m_characters) : GiftClaim{};
    if (claim.kind == GiftKind::None) {
        // Nothing to give for this day. The page is modal and this is its only button,
        // so it closes rather than trap the player.
        Close();
        return;
    }
    m_currentDayIndex = -1;
    if (eng::TextGraphic* text = m_claimText.Get())
        if (eng::Transform* claimButton = text->transform().parent())
            claimButton->gameObject().SetActive(false);

    UIHandler* handler = UIHandler::I();
    switch (claim.kind) {
    case GiftKind::Character:
        Close();
        UISkins::GotoCharacterSkin = claim.id;
        if (handler)
            handler->GotoMenu<UISkins>(false, false);
        break;
    case GiftKind::Bottle:
        Close();
        UISkins::GotoBottleSkin = claim.id;
        if (handler)
            handler->GotoMenu<UISkins>(false, false);
        break;
    case GiftKind::Coins: // paid by ClaimGift
        Pz::PzAudioManager::Play("Coins");
        Close();
        break;
    case GiftKind::None:
        break;
    }
    if (UserData::GetCurrLevel() > 0)
        Pz::PzAdsHandler::ShowBannerIfAny();
}

