/*
 * Switches between pages through a stack, resolving them by type or index from m_menus. GotoMenu
 * disables the current top, gives the target the next order from the shared static counter,
 * reopens it and pushes it; PopMenu reverses the last step. Start settles the page list and must
 * run before the children can be found by type. Destroyed pages leave empty references, which are
 * removed or skipped.
 */
#include "ui/UIHandlerB.h"

#include "ui/PageLookup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "ui/UIPage.h"

#include <algorithm>

ENG_REGISTER_COMPONENT(UIHandlerB)

void UIHandlerB::Reflect(eng::Fields& f) { f.Field("m_menus", m_menus); }

// The most recent instance to run Awake or Start takes over the shared reference.
void UIHandlerB::Awake() { I = this; }

void UIHandlerB::Start()
{
    I = this;
    // Purging first means that a list holding nothing but dead references counts as empty and is
    // refilled from the children, and that the index loop below meets live pages.
    m_menus.erase(std::remove_if(m_menus.begin(), m_menus.end(), [](const eng::Ref<UIPage>& r) { return !r; }),
                  m_menus.end());
    if (m_menus.empty())
        for (eng::Transform* child : transform().children())
            if (UIPage* page = child->gameObject().GetComponent<UIPage>())
                m_menus.emplace_back(page);
    for (size_t i = 0; i < m_menus.size(); ++i)
        m_menus[i]->SetIndex(static_cast<int>(i));
}

void UIHandlerB::OnDestroy()
{
    // Another instance may have taken over by now, and its reference must survive.
    if (I.Get() == this)
        I = nullptr;
}

UIPage* UIHandlerB::GetMenu(const std::type_info& menuType) const { return PageLookup::Find(m_menus, menuType); }

eng::GameObject* UIHandlerB::GetMenuObj(const std::type_info& menuType) const
{
    UIPage* page = GetMenu(menuType);
    return page ? &page->gameObject() : nullptr;
}

UIPage* UIHandlerB::GetCurrMenu() const { return PageLookup::Top(m_menuStack); }

bool UIHandlerB::IsCurrMenu(const std::type_info& menuType) const
{
    const UIPage* top = GetCurrMenu();
    return top && typeid(*top) == menuType;
}

bool UIHandlerB::IsMenuShowing(const std::type_info& menuType) const { return PageLookup::Shown(m_menus, menuType) == 1; }

bool UIHandlerB::IsMenuNotShowing(const std::type_info& menuType) const { return PageLookup::Shown(m_menus, menuType) == 0; }

// Pages at the reserved top order or with a fixed order neither change nor use up a number. The
// counter stops one below the reserved value.
void UIHandlerB::GiveNextOrder(UIPage& page)
{
    if (page.GetSortingOrder() == UIPage::TOP_SORTING_ORDER || page.m_dontChangeOrder)
        return;
    m_nSortingOrder = std::min(m_nSortingOrder + 1, UIPage::TOP_SORTING_ORDER - 1);
    page.SetSortingOrder(m_nSortingOrder);
}

void UIHandlerB::GotoMenu(const std::type_info& menuType, bool bReplaceStack, bool bReplaceLast)
{
    UIPage* page = GetMenu(menuType);
    if (!page)
        return;
    // Taken before the stack is edited, so that the old top can still be disabled when the stack
    // is cleared.
    UIPage* current = GetCurrMenu();
    auto remove = [this](const UIPage* p) {
        m_menuStack.erase(std::remove_if(m_menuStack.begin(), m_menuStack.end(),
                                         [p](const eng::Ref<UIPage>& r) { return !r || r.Get() == p; }),
                          m_menuStack.end());
    };
    if (bReplaceStack)
        m_menuStack.clear();
    else if (current && bReplaceLast)
        remove(current);
    if (current)
        current->Enable(false);
    GiveNextOrder(*page);
    // Switching the page off first makes the later activation a real change even if it was already
    // visible.
    page->Show(false);
    page->Enable(true);
    page->Show(true);
    // Moves the page to the top instead of listing it twice: from A, B, going to A leaves B, A.
    remove(page);
    m_menuStack.emplace_back(page);
    m_lasMenu = page;
}

void UIHandlerB::GotoMenu(int nIndex)
{
    HideAllMenus();
    const int count = static_cast<int>(m_menus.size());
    if (count == 0)
        return;
    // Wraps in both directions: with 4 pages, index -1 gives 3 and index 5 gives 1. The stack and
    // m_lasMenu are not updated.
    if (UIPage* page = m_menus[static_cast<size_t>(((nIndex % count) + count) % count)].Get()) {
        page->Show(true);
        page->Enable(true);
    }
}

void UIHandlerB::PopMenu()
{
    // Runs before the top is used, since back() must be a live page, and again after the pop,
    // since the page beneath may be gone too.
    auto dropDestroyed = [this] {
        while (!m_menuStack.empty() && !m_menuStack.back())
            m_menuStack.pop_back();
    };
    dropDestroyed();
    if (m_menuStack.empty())
        return;
    m_menuStack.back()->Enable(false);
    m_menuStack.pop_back();
    dropDestroyed();
    if (UIPage* next = GetCurrMenu()) {
        next->Enable(true);
        m_lasMenu = next;
    }
}

void UIHandlerB::HideAllMenus()
{
    // Leaves each page's enabled switch as it is, since only Enable changes that.
    for (const auto& ref : m_menus)
        if (UIPage* page = ref.Get())
            page->Show(false);
}

void UIHandlerB::UpdateSortingOrder(const std::type_info& menuType)
{
    if (UIPage* page = GetMenu(menuType))
        GiveNextOrder(*page);
}

void UIHandlerB::Show(const std::type_info& menuType, bool bShow)
{
    if (UIPage* page = GetMenu(menuType))
        page->Show(bShow);
}

void UIHandlerB::Enable(const std::type_info& menuType, bool bEnable)
{
    if (UIPage* page = GetMenu(menuType))
        page->Enable(bEnable);
}
