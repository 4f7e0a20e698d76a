#include "framework/menu.h"

#include <map>
#include <memory>

CMenu* CMenu::FromHandle(HMENU menu) {
    if (menu == nullptr) return nullptr;
    // One wrapper per live menu; wrappers of destroyed menus are dropped as new ones come.
    static std::map<HMENU, std::unique_ptr<CMenu>> wrappers;
    auto found = wrappers.find(menu);
    if (found != wrappers.end()) return found->second.get();
    for (auto it = wrappers.begin(); it != wrappers.end();) {
        it = ::IsMenu(it->first) ? std::next(it) : wrappers.erase(it);
    }
    auto wrapper = std::make_unique<CMenu>();
    wrapper->m_hMenu = menu;
    return wrappers.emplace(menu, std::move(wrapper)).first->second.get();
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, const char* newItem) {
    return ::AppendMenuA(m_hMenu, flags, idNewItem, newItem);
}
