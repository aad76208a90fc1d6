#pragma once
// UIHandler: the page manager. One persistent instance (the first one created; later
// ones destroy themselves) holds every page (its direct children, in child order), the
// navigation stack (top = last) and the list of enabled pages, topmost first. It opens,
// stacks and closes pages, hands out canvas sorting orders, and keeps touches on the
// top of the enabled pages down to the first modal one (the raycasters of the pages
// below a modal page are off).
//
// Page classes are named by their C++ type: GotoMenu(typeid(UIHome), ...) or the
// template forms GotoMenu<UIHome>(...). An unknown class does nothing or answers
// null / false.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <typeinfo>
#include <vector>

class UIPage;

class UIHandler : public eng::Behaviour {
public:
    static inline eng::Ref<UIHandler> _instanceT;
    static UIHandler* I() { return _instanceT.Get(); }

    std::vector<eng::Ref<UIPage>> m_menus;
    std::vector<eng::Ref<UIPage>> m_menuStack;
    int m_nSortingOrder = 0;
    eng::Ref<UIPage> m_lasMenu;
    std::vector<eng::Ref<UIPage>> m_activedMenus;

    int SortingOrder() const { return m_nSortingOrder; }
    void SetSortingOrder(int order) { m_nSortingOrder = order; }
    const std::vector<eng::Ref<UIPage>>& ActivedMenus() const { return m_activedMenus; }

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void Start() override;

    UIPage* GetMenu(const std::type_info& menuType) const;
    template <class T> T* GetMenu() const;
    eng::GameObject* GetMenuObj(const std::type_info& menuType) const;
    template <class T> T* GetUIPage() const;
    UIPage* GetCurrMenu() const;
    bool IsCurrMenu(const std::type_info& menuType) const;
    bool IsMenuShowing(const std::type_info& menuType) const;
    bool IsMenuNotShowing(const std::type_info& menuType) const;
    bool IsMenuEnabled(const std::type_info& menuType) const;
    // A level is on screen, faded in, with no modal page up: the moment a page that the
    // player did not ask for (an offer, a prompt) may open.
    static bool IsSettledForPopup();
    bool HaveModalNode() const;
    // The page the back key belongs to: the topmost enabled page that takes touches
    // and is nearly shown; none while the topmost such page is still fading in.
    UIPage* BackKeyPage() const;

    void GotoMenu(const std::type_info& menuType, bool bReplaceStack = false, bool bReplaceLast = false);
    template <class T> void GotoMenu(bool bReplaceStack = false, bool bReplaceLast = false)
    {
        GotoMenu(typeid(T), bReplaceStack, bReplaceLast);
    }
    void GotoMenu(UIPage* gotoPage, bool bReplaceStack);
    // HideAllMenus, then shows and enables page nIndex modulo the page count.
    void GotoMenu(int nIndex);
    void PopMenu();
    void HideAllMenus();
    void ClearMenuStack() { m_menuStack.clear(); }
    void UpdateSortingOrder(const std::type_info& menuType);
    void Show(const std::type_info& menuType, bool bShow);
    void Enable(const std::type_info& menuType, bool bEnable);

    // Bookkeeping of UIPage::Enable.
    void OnMenuEnable(UIPage* menu);
    void OnMenuDisable(UIPage* menu);

    // The click sound, through the audio manager (silent while sound is off).
    static void ButtonClicked();

    // The next canvas sorting order. Orders stay below the reserved 32767: when the
    // counter gets there, every page is renumbered from the starting value up, in its
    // current order.
    int NextSortingOrder();

private:
    static void OpenPage(UIPage& page);
    void RefreshRaycasters();
    void Renumber();

    int m_baseSortingOrder = 0; // the counter's value at creation
};

#include "ui/UIPage.h"

template <class T> T* UIHandler::GetMenu() const
{
    UIPage* page = GetMenu(typeid(T));
    return page ? page->template GetComponent<T>() : nullptr;
}

template <class T> T* UIHandler::GetUIPage() const
{
    for (const auto& ref : m_menuStack)
        if (T* page = dynamic_cast<T*>(ref.Get()))
            return page;
    return nullptr;
}
