/*
 * Owns a GDI handle for as long as its wrapper holds it: attaching a different handle or
 * destroying the wrapper deletes the old object, while Detach hands it over undeleted.
 */
#include "framework/gdi.h"

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // Attaching the handle already held must not delete it.
    if (object == m_hObject) return object != nullptr;
    DeleteObject();
    m_hObject = object;
    return object != nullptr;
}

HGDIOBJ CGdiObject::Detach() noexcept {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    HGDIOBJ object = Detach();
    return object != nullptr ? ::DeleteObject(object) : FALSE;
}

COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }

COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
