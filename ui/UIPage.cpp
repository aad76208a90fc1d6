#include "ui/UIPage.h"

#include "engine/anim/AnimatedProperties.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/RadiusRaycaster.h"
#include "ui/UIHandler.h"
#include "ui/UIMovHelper.h"

#include <algorithm>

ENG_REGISTER_COMPONENT(UIPage)

namespace {

// Clip curves named "alpha" fade an interface object: its canvas group when it has one,
// else its graphic's colour. (A page's own group follows its transition factor.)
void SetInterfaceAlpha(eng::GameObject& target, float value)
{
    if (auto* group = target.GetComponent<eng::CanvasGroup>()) {
        group->SetAlpha(value);
    } else if (auto* graphic = target.GetComponent<eng::Graphic>()) {
        // Changes a copy of the colour so that red, green and blue are kept.
        glm::vec4 c = graphic->color();
        c.a = value;
        graphic->SetColor(c);
    }
}

// The comma expression runs the registration during static initialisation; the variable exists
// only for that side effect.
[[maybe_unused]] const bool s_alphaRegistered = (eng::AnimatedProperties::Register("alpha", &SetInterfaceAlpha), true);

} // namespace

void UIPage::Reflect(eng::Fields& f)
{
    f.Field("m_validate", m_validate);
    f.Field("m_canvasGroup", m_canvasGroup);
    f.Field("m_darkBG", m_darkBG);
    f.Field("m_moveUIs", m_moveUIs);
    f.Field("m_buttons", m_buttons);
    f.Field("m_canvas", m_canvas);
    f.Field("m_raycaster", m_raycaster);
    f.Field("m_dontUseRaycaster", m_dontUseRaycaster);
    f.Field("m_dontChangeOrder", m_dontChangeOrder);
    f.Field("m_fTransitionFactor", m_fTransitionFactor);
    f.Field("m_fSmoothDampTime", m_fSmoothDampTime);
    f.Field("m_index", m_index);
}

void UIPage::Awake()
{
    PreSet::Awake();
    // Set before the Enable calls below, which would otherwise be recorded as early requests
    // again.
    m_created = true;
    m_fTransitionFactor = 0.0f;
    if (eng::CanvasGroup* g = m_canvasGroup.Get())
        g->SetAlpha(0.0f);
    // An Enable call made before this point is honoured: if the last one asked for true the page
    // opens, otherwise it starts disabled and inactive.
    const bool openNow = m_hasEarlyState && m_earlyEnable;
    m_hasEarlyState = false;
    if (openNow) {
        Enable(true);
    } else {
        Enable(false);
        Show(false);
    }
    UpdateButtonOnClickedListenter(false);
    // Once is enough, because EnableRaycaster refuses to switch it back on for such a page.
    if (m_dontUseRaycaster)
        DisableRaycaster();
}

void UIPage::OnValidate()
{
    if (!m_validate)
        return;
    // The flag works as a one-shot button: setting it rebuilds the references once.
    m_validate = false;
    SetUp(true);
}

// In editor mode every reference is looked up afresh, replacing what was set; otherwise only empty
// ones are filled, so parts assigned in data are kept.
void UIPage::SetUp(bool editor)
{
    PreSet::SetUp(editor);
    eng::GameObject& go = gameObject();
    if (editor || !m_canvasGroup) {
        m_canvasGroup = go.GetComponent<eng::CanvasGroup>();
        if (!m_canvasGroup) {
            // The group's touch-blocking switch is the page's enabled state: without one
            // the page could never be enabled.
            eng::Log::Warning("UIPage '" + go.Path() + "' has no CanvasGroup; one was added");
            m_canvasGroup = go.AddComponent<eng::CanvasGroup>();
        }
    }
    if (editor || !m_canvas)
        m_canvas = go.GetComponent<eng::Canvas>();
    if (editor || !m_darkBG) {
        // Without this child and its image the page does not count as modal.
        eng::Transform* dark = transform().Find(DARK_PANEL);
        m_darkBG = dark ? dark->gameObject().GetComponent<eng::Image>() : nullptr;
    }
    if (editor || m_moveUIs.empty()) {
        const std::vector<UIMovHelper*> movers = go.GetComponentsInChildren<UIMovHelper>(true);
        m_moveUIs.assign(movers.begin(), movers.end());
    }
    if (editor || m_buttons.empty()) {
        const std::vector<eng::Button*> buttons = go.GetComponentsInChildren<eng::Button>(true);
        m_buttons.assign(buttons.begin(), buttons.end());
    }
    if (editor || !m_raycaster)
        m_raycaster = go.GetComponent<RadiusRaycaster>();
}

void UIPage::Update()
{
    // The smoothing time follows the time scale; at 0 the factor lands at once.
    const float smoothTime = m_fSmoothDampTime * eng::Time::timeScale;
    if (IsEnabled()) {
        m_fTransitionFactor = UISmoothFactor(m_fTransitionFactor, 1.0f, m_fVelocity, smoothTime);
        if (m_fTransitionFactor > BACK_KEY_FACTOR && !m_dontUseRaycaster && eng::Input::GetKeyDown(eng::KeyCode::Escape))
            TakeBackKey();
        if (eng::Input::scrollDelta() != 0.0f)
            TakeWheel(eng::Input::scrollDelta());
    } else {
        m_fTransitionFactor = UISmoothFactor(m_fTransitionFactor, 0.0f, m_fVelocity, smoothTime);
        if (m_fTransitionFactor < HIDE_FACTOR)
            Show(false);
    }
    if (eng::CanvasGroup* g = m_canvasGroup.Get())
        g->SetAlpha(m_fTransitionFactor);
    for (const auto& mov : m_moveUIs)
        if (UIMovHelper* m = mov.Get())
            m->OnUpdate();
    m_timer += eng::Time::deltaTime;
}

// Works without a UIHandler too; the page then opens and closes but keeps its sorting order and
// raycaster state.
void UIPage::Enable(bool bEnable)
{
    if (!m_created) {
        m_hasEarlyState = true;
        m_earlyEnable = bEnable;
    }
    // This switch is what IsEnabled reads, so Update changes direction from here on.
    if (eng::CanvasGroup* g = m_canvasGroup.Get())
        g->SetBlocksRaycasts(bEnable);
    if (bEnable) {
        Show(true);
        m_timer = 0.0f;
    }
    for (const auto& mov : m_moveUIs) {
        if (UIMovHelper* m = mov.Get()) {
            m->m_bHide = !bEnable;
            // Opening restarts the slide from the hidden end; closing slides out from wherever the
            // element stands.
            if (bEnable)
                m->Reset();
        }
    }
    UIHandler* handler = UIHandler::I();
    if (bEnable) {
        // Must precede OnMenuEnable, which sorts the enabled pages by this order.
        UpdateSortingOrder();
        if (handler)
            handler->OnMenuEnable(this);
    } else if (handler) {
        handler->OnMenuDisable(this);
    }
}

bool UIPage::IsEnabled() const
{
    const eng::CanvasGroup* g = m_canvasGroup.Get();
    return g && g->blocksRaycasts();
}

// Modal means that the dark background takes touches; a page that does not use its raycaster
// cannot be modal.
bool UIPage::IsModalUI() const
{
    if (m_dontUseRaycaster)
        return false;
    const eng::Image* dark = m_darkBG.Get();
    return dark && dark->raycastTarget();
}

void UIPage::Show(bool bShow) { gameObject().SetActive(bShow); }

void UIPage::SetSortingOrder(int sortingOrder)
{
    if (eng::Canvas* c = m_canvas.Get())
        c->SetSortingOrder(sortingOrder);
}

int UIPage::GetSortingOrder() const
{
    const eng::Canvas* c = m_canvas.Get();
    return c ? c->sortingOrder() : 0;
}

// Moves the page in front by taking the handler's next order. A page at the reserved top order or
// with a fixed order stays where it is.
void UIPage::UpdateSortingOrder()
{
    eng::Canvas* c = m_canvas.Get();
    UIHandler* handler = UIHandler::I();
    if (!c || !handler || c->sortingOrder() == TOP_SORTING_ORDER || m_dontChangeOrder)
        return;
    c->SetSortingOrder(handler->NextSortingOrder());
}

void UIPage::EnableRaycaster()
{
    if (m_dontUseRaycaster)
        return;
    if (RadiusRaycaster* r = m_raycaster.Get())
        r->SetEnabled(true);
}

// Has no m_dontUseRaycaster test, unlike EnableRaycaster, since Awake relies on it for just those
// pages.
void UIPage::DisableRaycaster()
{
    if (RadiusRaycaster* r = m_raycaster.Get())
        r->SetEnabled(false);
}

bool UIPage::IsName(const eng::Button& b, std::string_view bname) { return b.gameObject().name() == bname; }

void UIPage::OnButtonClicked(eng::Button& button)
{
    eng::Log::Info(button.gameObject().name());
    UIHandler::ButtonClicked();
}

void UIPage::OnMessageReceiver(MB /*mbSent*/, const std::string& /*id*/) {}

// Plays the click sound and does not close the page.
void UIPage::OnBackButtonDown() { UIHandler::ButtonClicked(); }

void UIPage::Close()
{
    Enable(false);
    Show(false);
}

void UIPage::TakeWheel(float notches)
{
    // The wheel scrolls a list of the top page only, as a flick of that size would.
    const UIHandler* handler = UIHandler::I();
    if (m_dontUseRaycaster || (handler && handler->BackKeyPage() != this))
        return;
    for (eng::ScrollRect* list : gameObject().GetComponentsInChildren<eng::ScrollRect>()) {
        if (!list->isActiveAndEnabled() || list->isDragging())
            continue;
        const eng::RectTransform* content = list->content();
        const eng::RectTransform* view = list->viewRect();
        if (!content || !view)
            continue;
        // A step of WHEEL_STEP per notch, kept within the list's ends (no spring back).
        const int axis = list->vertical() ? 1 : 0;
        const float range = content->rect().size()[axis] - view->rect().size()[axis];
        if (range <= 0.0f)
            return;
        list->StopMovement();
        const float step = notches * WHEEL_STEP / range;
        if (axis == 1)
            list->SetVerticalNormalizedPosition(std::clamp(list->verticalNormalizedPosition() + step, 0.0f, 1.0f));
        else
            list->SetHorizontalNormalizedPosition(std::clamp(list->horizontalNormalizedPosition() - step, 0.0f, 1.0f));
        return;
    }
}

void UIPage::TakeBackKey()
{
    // One press closes one page, as on phones: only the topmost page of the manager
    // answers, and once it has, no page answers again this frame (the page under a
    // closing one becomes the top during the same frame). Pages outside the manager
    // answer on their own.
    static int s_answeredFrame = -1;
    if (s_answeredFrame == eng::Time::frameCount)
        return;
    const UIHandler* handler = UIHandler::I();
    const bool managed = handler && std::any_of(handler->ActivedMenus().begin(), handler->ActivedMenus().end(),
                                                [this](const eng::Ref<UIPage>& r) { return r.Get() == this; });
    if (managed && handler->BackKeyPage() != this)
        return;
    s_answeredFrame = eng::Time::frameCount;
    OnBackButtonDown();
}

// With reset the button list is collected again, which picks up buttons added since; otherwise a
// filled list is reused.
void UIPage::UpdateButtonOnClickedListenter(bool reset)
{
    if (reset || m_buttons.empty()) {
        const std::vector<eng::Button*> buttons = gameObject().GetComponentsInChildren<eng::Button>(true);
        m_buttons.assign(buttons.begin(), buttons.end());
    }
    // The listeners hold references instead of raw pointers, so a click does nothing once the page
    // or the button has been destroyed.
    const eng::Ref<UIPage> self(this);
    for (const auto& ref : m_buttons) {
        eng::Button* b = ref.Get();
        if (!b)
            continue;
        // Clearing first keeps repeated calls from reporting one click several times; it also
        // drops listeners that other code added to the button.
        b->onClick().RemoveAllListeners();
        const eng::Ref<eng::Button> button(b);
        b->onClick().AddListener([self, button] {
            UIPage* page = self.Get();
            eng::Button* pressed = button.Get();
            if (page && pressed)
                page->OnButtonClicked(*pressed);
        });
    }
}

// Sorts higher orders first: 12 against 7 gives -1. A null page counts as order 0, like a page
// without a canvas.
int UIPage::SortingOrderSort(const UIPage* m1, const UIPage* m2)
{
    if (m1 == m2)
        return 0;
    const int o1 = m1 ? m1->GetSortingOrder() : 0;
    const int o2 = m2 ? m2->GetSortingOrder() : 0;
    if (o1 > o2)
        return -1;
    return o1 == o2 ? 0 : 1;
}
