/*
 * Linear scans over lists of page references, where a reference without a page is passed over.
 * Shown relies on Find, so both judge the same page.
 */
#include "ui/PageLookup.h"

#include "engine/core/GameObject.h"
#include "ui/UIPage.h"

namespace PageLookup {

UIPage* Find(const std::vector<eng::Ref<UIPage>>& pages, const std::type_info& menuType)
{
    // typeid on the dereferenced page gives its run-time class, so a page of a derived class does
    // not match its base.
    for (const auto& ref : pages)
        if (UIPage* page = ref.Get(); page && typeid(*page) == menuType)
            return page;
    return nullptr;
}

UIPage* Top(const std::vector<eng::Ref<UIPage>>& stack)
{
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (UIPage* page = it->Get())
            return page;
    return nullptr;
}

int Shown(const std::vector<eng::Ref<UIPage>>& pages, const std::type_info& menuType)
{
    const UIPage* page = Find(pages, menuType);
    return page ? (page->gameObject().activeSelf() ? 1 : 0) : -1;
}

} // namespace PageLookup
