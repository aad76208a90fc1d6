#include "ui/UIHandler.h"

#include "ui/PageLookup.h"

#include "app/PzAudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "ui/FadeOutScreen.h"
#include "ui/UIPage.h"

#include <algorithm>

ENG_REGISTER_COMPONENT(UIHandler)

namespace {

// Purges destroyed entries along with the given page, so passing nullptr purges just the destroyed
// ones.
void Remove(std::vector<eng::Ref<UIPage>>& list, const UIPage* page)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [page](const eng::Ref<UIPage>& r) { return !r || r.Get() == page; }),
               list.end());
}

bool Contains(const std::vector<eng::Ref<UIPage>>& list, const UIPage* page)
{
    return std::any_of(list.begin(), list.end(), [page](const eng::Ref<UIPage>& r) { return r.Get() == page; });
}

} // namespace

void UIHandler::Reflect(eng::Fields& f)
{
    f.Field("m_nSortingOrder", m_nSortingOrder);
}

void UIHandler::Awake()
{
    // A living earlier instance wins: this one leaves before touching the shared reference or
    // collecting pages.
    if (UIHandler* other = I(); other && other != this) {
        eng::Destroy(&gameObject());
        return;
    }
    _instanceT = this;
    // Kept apart from the running counter so that Renumber can start again from the configured
    // value.
    m_baseSortingOrder = m_nSortingOrder;
    eng::DontDestroyOnLoad(&gameObject());
    m_menus.clear();
    const std::vector<eng::Transform*> children = transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        if (UIPage* page = children[i]->gameObject().GetComponent<UIPage>()) {
            // The index is the child position, not the place in m_menus: with children page,
            // decoration, page, the second page gets index 2 but sits at m_menus[1].
            page->SetIndex(static_cast<int>(i));
            m_menus.emplace_back(page);
        }
    }
}

void UIHandler::Start()
{
    // A duplicate is on its way out; it must not take the instance over.
    if (!gameObject().IsDestroying())
        _instanceT = this;
}

UIPage* UIHandler::GetMenu(const std::type_info& menuType) const { return PageLookup::Find(m_menus, menuType); }

eng::GameObject* UIHandler::GetMenuObj(const std::type_info& menuType) const
{
    UIPage* page = GetMenu(menuType);
    return page ? &page->gameObject() : nullptr;
}

UIPage* UIHandler::GetCurrMenu() const { return PageLookup::Top(m_menuStack); }

// Compares the exact dynamic type, so a page of a class derived from menuType does not match.
bool UIHandler::IsCurrMenu(const std::type_info& menuType) const
{
    const UIPage* top = GetCurrMenu();
    return top && typeid(*top) == menuType;
}

// Tests for 1 where IsMenuNotShowing tests for 0, so for any other answer from Shown both return
// false; one is not the negation of the other.
bool UIHandler::IsMenuShowing(const std::type_info& menuType) const { return PageLookup::Shown(m_menus, menuType) == 1; }

bool UIHandler::IsMenuNotShowing(const std::type_info& menuType) const { return PageLookup::Shown(m_menus, menuType) == 0; }

bool UIHandler::IsMenuEnabled(const std::type_info& menuType) const
{
    return std::any_of(m_activedMenus.begin(), m_activedMenus.end(), [&menuType](const eng::Ref<UIPage>& r) {
        const UIPage* page = r.Get();
        return page && typeid(*page) == menuType;
    });
}

bool UIHandler::HaveModalNode() const
{
    return std::any_of(m_activedMenus.begin(), m_activedMenus.end(), [](const eng::Ref<UIPage>& r) {
        const UIPage* page = r.Get();
        return page && page->IsModalUI();
    });
}

bool UIHandler::IsSettledForPopup()
{
    const UIHandler* pages = I();
    const FadeOutScreen* fade = FadeOutScreen::Instance();
    return pages && !pages->HaveModalNode() && fade && fade->IsFinished(-1) &&
           !eng::SceneManager::GetSceneByName("LoadingScene");
}

UIPage* UIHandler::BackKeyPage() const
{
    for (const auto& ref : m_activedMenus) {
        UIPage* page = ref.Get();
        if (!page || page->m_dontUseRaycaster || !page->gameObject().activeInHierarchy() || !page->IsEnabled())
            continue;
        return page->TransitionFactor() > UIPage::BACK_KEY_FACTOR ? page : nullptr;
    }
    return nullptr;
}

void UIHandler::OpenPage(UIPage& page)
{
    // Off and on again, so that the page runs its enable-time refresh even when shown.
    page.UpdateSortingOrder();
    page.Show(false);
    page.Enable(true);
    page.Show(true);
}

// An unknown type returns before anything changes, so the current page stays open. bReplaceStack
// takes precedence over bReplaceLast.
void UIHandler::GotoMenu(const std::type_info& menuType, bool bReplaceStack, bool bReplaceLast)
{
    UIPage* page = GetMenu(menuType);
    if (!page)
        return;
    // Read before the stack is edited; after a clear the old top could no longer be found and
    // disabled.
    UIPage* current = GetCurrMenu();
    if (bReplaceStack)
        m_menuStack.clear();
    else if (current && bReplaceLast)
        Remove(m_menuStack, current);
    if (current)
        current->Enable(false);
    OpenPage(*page);
    // Taking the page out before pushing it keeps it on the stack once: going to A with the stack
    // A, B leaves B, A.
    Remove(m_menuStack, page);
    m_menuStack.emplace_back(page);
}

void UIHandler::GotoMenu(UIPage* gotoPage, bool bReplaceStack)
{
    if (!gotoPage)
        return;
    if (UIPage* current = GetCurrMenu())
        current->Enable(false);
    if (bReplaceStack)
        m_menuStack.clear();
    OpenPage(*gotoPage);
    Remove(m_menuStack, gotoPage);
    m_menuStack.emplace_back(gotoPage);
}

// Opens a page by its place in m_menus without pushing it, so the stack stays empty after the
// call.
void UIHandler::GotoMenu(int nIndex)
{
    HideAllMenus();
    const int count = static_cast<int>(m_menus.size());
    if (count == 0)
        return;
    // The double modulo wraps negative values too: with 5 pages, -1 becomes (-1 + 5) % 5 = 4, and
    // 7 becomes 2.
    if (UIPage* page = m_menus[static_cast<size_t>(((nIndex % count) + count) % count)].Get()) {
        page->Show(true);
        page->Enable(true);
    }
}

void UIHandler::PopMenu()
{
    UIPage* top = GetCurrMenu();
    if (!top) {
        m_menuStack.clear();
        return;
    }
    top->Enable(false);
    Remove(m_menuStack, top);
    // The uncovered page is fully reopened, so it also receives a new sorting order.
    if (UIPage* next = GetCurrMenu())
        OpenPage(*next);
}

void UIHandler::HideAllMenus()
{
    // Loops over a copy, so page code that runs during Enable or Show may change m_menus without
    // breaking the iteration.
    const std::vector<eng::Ref<UIPage>> menus = m_menus;
    for (const auto& ref : menus) {
        if (UIPage* page = ref.Get()) {
            page->Enable(false);
            page->Show(false);
        }
    }
    m_menuStack.clear();
}

void UIHandler::UpdateSortingOrder(const std::type_info& menuType)
{
    if (UIPage* page = GetMenu(menuType))
        page->UpdateSortingOrder();
}

void UIHandler::Show(const std::type_info& menuType, bool bShow)
{
    if (UIPage* page = GetMenu(menuType))
        page->Show(bShow);
}

void UIHandler::Enable(const std::type_info& menuType, bool bEnable)
{
    if (UIPage* page = GetMenu(menuType))
        page->Enable(bEnable);
}

// UIPage::Enable assigns the sorting order before calling this, because the sort reads it. A page
// that is already listed is not added twice but is still sorted again.
void UIHandler::OnMenuEnable(UIPage* menu)
{
    if (!menu)
        return;
    if (!Contains(m_activedMenus, menu))
        m_activedMenus.emplace_back(menu);
    Remove(m_activedMenus, nullptr); // destroyed pages drop out
    // Highest order first; the stable sort leaves pages of equal order in their existing sequence.
    std::stable_sort(m_activedMenus.begin(), m_activedMenus.end(), [](const eng::Ref<UIPage>& a, const eng::Ref<UIPage>& b) {
        return UIPage::SortingOrderSort(a.Get(), b.Get()) < 0;
    });
    RefreshRaycasters();
}

void UIHandler::OnMenuDisable(UIPage* menu)
{
    if (!menu)
        return;
    Remove(m_activedMenus, menu);
    RefreshRaycasters();
}

// Walks from the topmost page down and switches raycasters off after the first modal one. With
// orders 12 (plain), 11 (modal) and 10, the first two stay on and the third goes off. With no
// enabled page, m_lasMenu keeps its former value.
void UIHandler::RefreshRaycasters()
{
    if (m_activedMenus.empty())
        return;
    m_lasMenu = m_activedMenus.front();
    bool covered = false;
    for (const auto& ref : m_activedMenus) {
        UIPage* page = ref.Get();
        if (!page)
            continue;
        if (covered) {
            page->DisableRaycaster();
            continue;
        }
        page->EnableRaycaster();
        covered = page->IsModalUI();
    }
}

void UIHandler::ButtonClicked()
{
    if (I())
        Pz::PzAudioManager::ButtonClicked();
}

// At 32766 the next value would be the reserved 32767, so the pages are renumbered first. The cap
// still applies afterwards, in case renumbering itself ends at the limit.
int UIHandler::NextSortingOrder()
{
    if (m_nSortingOrder + 1 >= UIPage::TOP_SORTING_ORDER)
        Renumber();
    m_nSortingOrder = std::min(m_nSortingOrder + 1, UIPage::TOP_SORTING_ORDER - 1);
    return m_nSortingOrder;
}

// Closes the gaps but keeps the relative order: with a base of 0, pages at 40, 55 and 900 become
// 1, 2 and 3, and the next order handed out is 4. Pages at the reserved top order, with a fixed
// order or without a canvas are left alone.
void UIHandler::Renumber()
{
    std::vector<UIPage*> pages;
    for (UIPage* page : eng::FindObjectsOfType<UIPage>(true))
        if (page->m_canvas && page->GetSortingOrder() != UIPage::TOP_SORTING_ORDER && !page->m_dontChangeOrder)
            pages.push_back(page);
    std::stable_sort(pages.begin(), pages.end(),
                     [](const UIPage* a, const UIPage* b) { return a->GetSortingOrder() < b->GetSortingOrder(); });
    int order = std::min(m_baseSortingOrder, UIPage::TOP_SORTING_ORDER - 1);
    for (UIPage* page : pages) {
        order = std::min(order + 1, UIPage::TOP_SORTING_ORDER - 1);
        page->SetSortingOrder(order);
    }
    m_nSortingOrder = order;
}
