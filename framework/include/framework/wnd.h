// CWnd: a C++ object tied to a window handle. Every tied object is in one
// HWND-to-object map; a window subclassed by its object sends its messages
// through the object's message map, and what the map does not handle goes on
// to the window procedure it had before.
#pragma once

#include "framework/afx_string.h"
#include "framework/gdi.h"
#include "framework/message_map.h"
#include "framework/platform.h"

class CMenu;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;  // unsubclasses and forgets a window that is still alive

    HWND m_hWnd = nullptr;  // the window, or null while the object is not tied to one

    // The object tied to `window`; for a window with none, a plain CWnd
    // wrapper kept by the layer (valid while that window exists). Null for null.
    static CWnd* FromHandle(HWND window);
    // The object tied to `window`, or null.
    static CWnd* FromHandlePermanent(HWND window);

    // Ties the object to `window` without touching its window procedure.
    BOOL Attach(HWND window);
    // Unties the object; a window it subclassed gets its previous procedure back.
    HWND Detach();
    // Ties the object to `window` and routes the window's messages through
    // the object's map; unhandled ones reach the previous window procedure.
    BOOL SubclassWindow(HWND window);
    // SubclassWindow on `parent`'s child with control id `id`.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // The same as Detach, by the name that pairs with SubclassWindow.
    HWND UnsubclassWindow();

    void SetWindowText(const char* text);     // replaces the whole text (WM_SETTEXT)
    void GetWindowText(CString& text) const;  // the whole text, of any length
    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;           // FromHandle of the child with that id
    CMenu* GetSystemMenu(BOOL revert) const;  // the window's system menu, or null
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // The platform's default processing of the message being handled.
    LRESULT Default();

    // Default WM_CTLCOLOR handling: offers the request to the child's
    // reflected entry (ON_WM_CTLCOLOR_REFLECT) and returns its brush if it
    // gives one; otherwise the platform's default colours.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    // Default WM_DESTROY handling: the platform's.
    void OnDestroy();

protected:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    // Routes one message through the map; false when no entry handles it.
    bool OnWndMsg(const Message& msg, LRESULT& result);
    // What Default() does for this kind of window.
    virtual LRESULT DefaultProcessing(const Message& msg);
    // The message being handled (null between messages); Default() works on it.
    const Message* m_currentMessage = nullptr;

    // Runs `handle` (returning whether it handled the message) as the handling
    // of `msg`: the one boundary through which nothing unwinds into the
    // platform; a throw counts as not handled, so the message gets its
    // default processing.
    template <typename Handle>
    bool HandleGuarded(const Message& msg, Handle handle) noexcept {
        const Message* outer = m_currentMessage;
        m_currentMessage = &msg;
        bool handled = false;
        try {
            handled = handle();
        } catch (...) {
            handled = false;
        }
        m_currentMessage = outer;
        return handled;
    }

    DECLARE_MESSAGE_MAP()

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleSubclassedMessage(const Message& msg);
    // The child's reflected entry's brush for a colour request, or null.
    HBRUSH ReflectCtlColor(CDC* pDC, UINT nCtlColor);

    WNDPROC m_superWndProc = nullptr;  // the window procedure before SubclassWindow
};
