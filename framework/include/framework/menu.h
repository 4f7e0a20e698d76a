// CMenu: a wrapper of a menu handle that the platform owns (the layer never
// destroys a menu).
#pragma once

#include "framework/platform.h"

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;  // borrowed

    // A wrapper of `menu` kept by the layer while the menu exists; null for null.
    static CMenu* FromHandle(HMENU menu);

    // Adds an item at the end of the menu (AppendMenuA).
    BOOL AppendMenu(UINT flags, UINT_PTR idNewItem = 0, const char* newItem = nullptr);
};
