// GDI wrappers. CGdiObject and its kinds own the handle they hold and delete
// it exactly once; CDC only borrows the device context it is given.
#pragma once

#include "framework/platform.h"

class CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();  // deletes the object if it still holds one

    HGDIOBJ m_hObject = nullptr;  // the object owned, or null

    HGDIOBJ GetSafeHandle() const noexcept { return m_hObject; }
    // Takes ownership of `object`; one already held (and not the same) is deleted first.
    BOOL Attach(HGDIOBJ object);
    // Gives up ownership without deleting; returns what was held.
    HGDIOBJ Detach() noexcept;
    // Deletes the object held, leaving the wrapper empty; FALSE when it held none.
    BOOL DeleteObject();
};

class CBrush : public CGdiObject {
public:
    operator HBRUSH() const noexcept { return static_cast<HBRUSH>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    operator HFONT() const noexcept { return static_cast<HFONT>(m_hObject); }
};

// A device context lent by the platform for the paint in hand; never deleted here.
class CDC {
public:
    explicit CDC(HDC dc) noexcept : m_hDC(dc) {}

    HDC m_hDC = nullptr;  // borrowed

    HDC GetSafeHdc() const noexcept { return m_hDC; }
    COLORREF SetTextColor(COLORREF color);  // returns the previous text colour
    COLORREF SetBkColor(COLORREF color);    // returns the previous background colour
};
