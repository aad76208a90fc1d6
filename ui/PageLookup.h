#pragma once
// Lookups over a page list, shared by the two page managers.
#include "engine/core/Ref.h"

#include <typeinfo>
#include <vector>

class UIPage;

namespace PageLookup {
// The first live page of that class, or nullptr.
UIPage* Find(const std::vector<eng::Ref<UIPage>>& pages, const std::type_info& menuType);
// The topmost live page of a stack (top = last), or nullptr.
UIPage* Top(const std::vector<eng::Ref<UIPage>>& stack);
// Shown state of the page's object: 1 shown, 0 hidden, -1 no such page.
int Shown(const std::vector<eng::Ref<UIPage>>& pages, const std::type_info& menuType);
} // namespace PageLookup
