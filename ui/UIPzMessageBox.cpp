/*
 * Puts one question to the player and reports the pressed answer to the page that asked.
 * ShowMessage stores the texts, answer codes, receiver and id in members, UpdateBox turns them
 * into texts and labels, and PlaceButtons decides which buttons show and where. OnButtonClicked
 * maps the pressed object's name back to a stored code, closes the box and passes the code on with
 * the id. There is a single set of these members, so a new ShowMessage replaces the question still
 * pending.
 */
#include "ui/UIPzMessageBox.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextGraphic.h"
#include "text/theLocalizer.h"

ENG_REGISTER_COMPONENT(UIPzMessageBox)

namespace {

// Indexed by MB, so the order must follow the enum. The size comes from MB::COUNT: a code added
// there without a name here leaves a null pointer at the end.
constexpr std::array<const char*, static_cast<size_t>(MB::COUNT)> NAMES = {
    "YES", "NO", "OK", "CANCEL", "QUIT", "CONTINUE", "RETRY", "LATER", "RATE", "WATCH"};

void SetText(const eng::Ref<eng::TextGraphic>& text, const std::string& s)
{
    if (eng::TextGraphic* t = text.Get())
        t->SetText(s);
}

// Indexes the key table unchecked, so callers test IsAnswer first; INVALID (-1) would become a
// huge index. Gives an empty label while there is no localizer.
std::string Label(MB code)
{
    const Pz::theLocalizer* loc = Pz::theLocalizer::I.Get();
    return loc ? loc->GetText(UIPzMessageBox::l_szMBText[static_cast<size_t>(code)]) : std::string();
}

// Depth-first: a child is tested before its own subtree, and that subtree before the next sibling.
// A matching name without a RectTransform does not end the search. Null when nothing fits.
eng::RectTransform* FindRect(const eng::Transform& t, std::string_view name)
{
    for (eng::Transform* child : t.children()) {
        if (child->gameObject().name() == name)
            if (eng::RectTransform* rt = eng::RectTransform::Cast(child))
                return rt;
        if (eng::RectTransform* rt = FindRect(*child, name))
            return rt;
    }
    return nullptr;
}

glm::vec3 Home(const eng::Ref<eng::RectTransform>& rt) { return rt ? rt->anchoredPosition3D() : glm::vec3(0.0f); }

void SetShown(const eng::Ref<eng::RectTransform>& rt, bool shown)
{
    // Only on change: switching a button off and on again every frame would reset its
    // press state between the press and the release.
    if (eng::RectTransform* r = rt.Get(); r && r->gameObject().activeSelf() != shown)
        r->gameObject().SetActive(shown);
}

void Place(const eng::Ref<eng::RectTransform>& rt, const glm::vec3& p)
{
    if (eng::RectTransform* r = rt.Get(); r && r->anchoredPosition3D() != p)
        r->SetAnchoredPosition3D(p);
}

} // namespace

const char* MBName(MB code) { return UIPzMessageBox::IsAnswer(code) ? NAMES[static_cast<size_t>(code)] : "INVALID"; }

void UIPzMessageBox::Reflect(eng::Fields& f)
{
    UIPage::Reflect(f);
    f.Field("m_primaryButton", m_primaryButton);
    f.Field("m_secondaryButton", m_secondaryButton);
    f.Field("m_tertiaryButton", m_tertiaryButton);
    f.Field("m_titleText", m_titleText);
    f.Field("m_messageText", m_messageText);
    f.Field("m_secondaryText", m_secondaryText);
    f.Field("m_tertiaryText", m_tertiaryText);
    f.Field("m_primary", m_primary);
    f.Field("m_secondary", m_secondary);
    f.Field("m_terriary", m_terriary);
}

void UIPzMessageBox::Awake()
{
    instance = this;
    UIPage::Awake();
    // Must be read before PlaceButtons first moves a button, or a centred position would be taken
    // for its home.
    m_vSecondaryOrgPos = Home(m_secondaryButton);
    m_vTertiaryOrgPos = Home(m_tertiaryButton);
}

void UIPzMessageBox::OnDestroy()
{
    // Clears the shared reference only while it still names this box; another box that has
    // registered since keeps its entry.
    if (instance.Get() == this)
        instance = nullptr;
}

void UIPzMessageBox::SetUp(bool editor)
{
    UIPage::SetUp(editor);
    // With editor set, the search result replaces even an assigned reference, by null when no such
    // object exists.
    if (editor || !m_primaryButton)
        m_primaryButton = FindRect(transform(), PRIMARY_BUTTON);
    if (editor || !m_secondaryButton)
        m_secondaryButton = FindRect(transform(), SECONDARY_BUTTON);
    if (editor || !m_tertiaryButton)
        m_tertiaryButton = FindRect(transform(), TERTIARY_BUTTON);
}

void UIPzMessageBox::Update()
{
    UIPage::Update();
    // Reapplied each frame from the stored codes, so changing a code alone moves or hides its
    // button; the label changes only through UpdateBox.
    PlaceButtons();
}

void UIPzMessageBox::ShowMessage(const std::string& sHeader, const std::string& sMessage, MB primary, MB secondary,
                                 MB tertirary, UIPage* receiver, const std::string& sID)
{
    Enable(true);
    m_sHeader = sHeader;
    m_sMessage = sMessage;
    m_primary = primary;
    m_secondary = secondary;
    m_terriary = tertirary;
    m_receiver = receiver;
    m_sReceiverID = sID;
    UpdateBox();
    UpdateSortingOrder();
}

void UIPzMessageBox::UpdateBox()
{
    SetTitleText(m_sHeader);
    SetMessageText(m_sMessage);
    // An unused button keeps its old text, which is not seen because PlaceButtons hides the
    // button.
    if (IsAnswer(m_secondary))
        SetSecondaryText(Label(m_secondary));
    if (IsAnswer(m_terriary))
        SetTertiaryTextTMP(Label(m_terriary));
    PlaceButtons();
    eng::Log::Info(std::string("UIPzMessageBox buttons: ") + MBName(m_primary) + " " + MBName(m_secondary) + " " +
                   MBName(m_terriary));
}

void UIPzMessageBox::PlaceButtons()
{
    const bool secondary = IsAnswer(m_secondary);
    const bool tertiary = IsAnswer(m_terriary);
    SetShown(m_primaryButton, IsAnswer(m_primary));
    SetShown(m_secondaryButton, secondary);
    SetShown(m_tertiaryButton, tertiary);
    // Both go home first, so nothing remains of a centring done for an earlier question.
    Place(m_secondaryButton, m_vSecondaryOrgPos);
    Place(m_tertiaryButton, m_vTertiaryOrgPos);
    // True when exactly one of the two is in use. With homes at (-120, -80) and (120, -80), the
    // one in use goes to (0, -80).
    if (secondary != tertiary) {
        const glm::vec3 middle = (m_vSecondaryOrgPos + m_vTertiaryOrgPos) * 0.5f;
        Place(secondary ? m_secondaryButton : m_tertiaryButton, middle);
    }
}

void UIPzMessageBox::OnButtonClicked(eng::Button& button)
{
    UIPage::OnButtonClicked(button);
    // A tap on the backdrop counts as the primary answer only while that button is active;
    // otherwise it falls through to the return and the box stays open.
    const bool primaryShown = m_primaryButton && m_primaryButton->gameObject().activeSelf();
    MB answer = MB::INVALID;
    if (IsName(button, PRIMARY_BUTTON) || (IsName(button, DARK_PANEL) && primaryShown))
        answer = m_primary;
    else if (IsName(button, SECONDARY_BUTTON))
        answer = m_secondary;
    else if (IsName(button, TERTIARY_BUTTON))
        answer = m_terriary;
    else
        return;
    // Closed before the receiver hears the answer, so that it may open a follow-up box.
    const eng::Ref<UIPage> receiver = m_receiver;
    // A copy, because the receiver may call ShowMessage from its handler and overwrite
    // m_sReceiverID while still reading the id it was given.
    const std::string id = m_sReceiverID;
    // Cleared so that another press before the next ShowMessage is reported to nobody.
    m_receiver = nullptr;
    Enable(false);
    if (UIPage* r = receiver.Get())
        r->OnMessageReceiver(answer, id);
}

void UIPzMessageBox::SetTitleText(const std::string& s) { SetText(m_titleText, s); }
void UIPzMessageBox::SetMessageText(const std::string& s) { SetText(m_messageText, s); }
void UIPzMessageBox::SetSecondaryText(const std::string& s) { SetText(m_secondaryText, s); }
void UIPzMessageBox::SetTertiaryTextTMP(const std::string& s) { SetText(m_tertiaryText, s); }
