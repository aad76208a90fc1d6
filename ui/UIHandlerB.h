#pragma once
// UIHandlerB: a second, simpler page manager of the same design. Its sorting counter is
// static; its pages are set in data or collected from its children before the first
// frame (each gets its list position as index); HideAllMenus only switches the pages
// off and keeps the stack; PopMenu disables the top page and only enables the new top
// one. Pages do not report to it, so it keeps no list of enabled pages and plays no
// click sound.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <typeinfo>
#include <vector>

class UIPage;

class UIHandlerB : public eng::Behaviour {
public:
    static inline eng::Ref<UIHandlerB> I;
    static inline int m_nSortingOrder = 0;

    std::vector<eng::Ref<UIPage>> m_menus;
    std::vector<eng::Ref<UIPage>> m_menuStack;
    eng::Ref<UIPage> m_lasMenu;

    static int SortingOrder() { return m_nSortingOrder; }
    static void SetSortingOrder(int order) { m_nSortingOrder = order; }

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    UIPage* GetMenu(const std::type_info& menuType) const;
    template <class T> T* GetMenu() const
    {
        UIPage* page = GetMenu(typeid(T));
        return page ? dynamic_cast<T*>(page) : nullptr;
    }
    eng::GameObject* GetMenuObj(const std::type_info& menuType) const;
    UIPage* GetCurrMenu() const;
    bool IsCurrMenu(const std::type_info& menuType) const;
    bool IsMenuShowing(const std::type_info& menuType) const;
    bool IsMenuNotShowing(const std::type_info& menuType) const;

    void GotoMenu(const std::type_info& menuType, bool bReplaceStack = false, bool bReplaceLast = false);
    void GotoMenu(int nIndex);
    void PopMenu();
    void HideAllMenus();
    void UpdateSortingOrder(const std::type_info& menuType);
    void Show(const std::type_info& menuType, bool bShow);
    void Enable(const std::type_info& menuType, bool bEnable);

private:
    static void GiveNextOrder(UIPage& page);
};
