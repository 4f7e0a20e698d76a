/*
 * Wraps menu handles: FromHandle returns an object kept in a static map, so callers must not
 * delete it, and AppendMenu passes straight to Windows.
 */
#include "framework/menu.h"

#include <map>
#include <memory>

#include "kept_wrappers.h"

CMenu* CMenu::FromHandle(HMENU menu) {
    if (menu == nullptr) return nullptr;
    static std::map<HMENU, std::unique_ptr<CMenu>> wrappers;
    return KeptWrapper(wrappers, menu, &CMenu::m_hMenu,
                       [](HMENU kept) { return ::IsMenu(kept) != FALSE; });
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, const char* newItem) {
    return ::AppendMenuA(m_hMenu, flags, idNewItem, newItem);
}
