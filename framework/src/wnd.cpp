/*
 * Ties CWnd objects to window handles and routes window messages to their handlers. Messages of a
 * subclassed window arrive at WindowProc, which finds the object in the permanent map; OnWndMsg
 * then tries the message map, and whatever it declines goes to DefaultProcessing, which calls the
 * window's former procedure. Attach and Detach keep m_hWnd and the map in step. Handles without an
 * object of their own get plain wrappers from FromHandle, which stay out of that map and so
 * receive no messages.
 */
#include "framework/wnd.h"

#include <map>
#include <memory>
#include <string>

#include "framework/app.h"
#include "framework/menu.h"
#include "kept_wrappers.h"

namespace {

// The one map from window handle to the object tied to it.
std::map<HWND, CWnd*>& PermanentMap() {
    static std::map<HWND, CWnd*> map;
    return map;
}

bool IsCtlColor(UINT message) {
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CWnd::~CWnd() {
    // A plain wrapper holds a handle too but is not in the permanent map, so it is destroyed
    // without touching the window.
    if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) UnsubclassWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    auto found = PermanentMap().find(window);
    return found != PermanentMap().end() ? found->second : nullptr;
}

CWnd* CWnd::FromHandle(HWND window) {
    if (window == nullptr) return nullptr;
    // The tied object comes first, so that callers such as OnCtlColor reach its own message map
    // and not that of a plain wrapper.
    if (CWnd* permanent = FromHandlePermanent(window)) return permanent;
    // Made after the permanent map, so destroyed before it at exit.
    static std::map<HWND, std::unique_ptr<CWnd>> plainWrappers;
    return KeptWrapper(plainWrappers, window, &CWnd::m_hWnd,
                       [](HWND kept) { return ::IsWindow(kept) != FALSE; });
}

BOOL CWnd::Attach(HWND window) {
    // One object has at most one window and one window at most one object; a second tie in either
    // direction is refused.
    if (window == nullptr || m_hWnd != nullptr || FromHandlePermanent(window) != nullptr)
        return FALSE;
    m_hWnd = window;
    PermanentMap()[window] = this;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND window = m_hWnd;
    // A subclassed window gets its own procedure back, or it would stop working.
    if (m_superWndProc != nullptr && window != nullptr) {
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superWndProc));
    }
    m_superWndProc = nullptr;
    if (window != nullptr) {
        auto found = PermanentMap().find(window);
        // The entry is erased only if it is this object's, since a plain wrapper can hold the
        // handle of a window tied to another object.
        if (found != PermanentMap().end() && found->second == this) PermanentMap().erase(found);
    }
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
    // The tie must be in place before the procedure is replaced, because WindowProc finds the
    // object through the map.
    if (!Attach(window)) return FALSE;
    m_superWndProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WindowProc)));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (parent == nullptr) return FALSE;
    HWND control = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return control != nullptr && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

void CWnd::SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }

void CWnd::GetWindowText(CString& text) const {
    // The reported length leaves out the terminating null, hence the extra byte. It can also
    // exceed the real length, so the buffer is cut to the count actually copied.
    std::string buffer(static_cast<size_t>(::GetWindowTextLengthA(m_hWnd)) + 1, '\0');
    const int copied = ::GetWindowTextA(m_hWnd, buffer.data(), static_cast<int>(buffer.size()));
    buffer.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    text = CString(std::move(buffer));
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

CMenu* CWnd::GetSystemMenu(BOOL revert) const {
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    if (m_currentMessage == nullptr) return 0;
    return DefaultProcessing(*m_currentMessage);
}

LRESULT CWnd::DefaultProcessing(const Message& msg) {
    if (m_superWndProc != nullptr) {
        return ::CallWindowProcA(m_superWndProc, m_hWnd, msg.message, msg.wParam, msg.lParam);
    }
    return ::DefWindowProcA(m_hWnd, msg.message, msg.wParam, msg.lParam);
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // The control is asked first, and a null brush from it means it has no answer. WM_CTLCOLORDLG
    // carries the dialog's own handle, so without the second test a window would ask itself.
    if (pWnd != nullptr && pWnd != this) {
        if (HBRUSH brush = pWnd->ReflectCtlColor(pDC, nCtlColor)) return brush;
    }
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDestroy() { Default(); }

HBRUSH CWnd::ReflectCtlColor(CDC* pDC, UINT nCtlColor) {
    const auto* entry = afx::FindEntry<afx::CtlColorReflectEntry>(GetMessageMap());
    return entry != nullptr ? (this->*entry->handler)(pDC, nCtlColor) : nullptr;
}

// Returning false leaves the message to the caller's default processing; result counts only when
// true is returned.
bool CWnd::OnWndMsg(const Message& msg, LRESULT& result) {
    const afx::MessageMap& map = GetMessageMap();
    result = 0;
    if (msg.message == WM_COMMAND) {
        // Menus and accelerators (no control) carry code 0 or 1: both are commands.
        const UINT code = msg.lParam != 0 ? HIWORD(msg.wParam) : 0;
        const UINT id = LOWORD(msg.wParam);
        if (OnCmdMsg(id, code)) return true;
        CWinApp* app = AfxGetApp();
        // Commands the window does not handle go on to the application object, but only with code
        // 0. That includes button clicks, as BN_CLICKED is 0, while a notification such as
        // EN_CHANGE stops here.
        return code == 0 && app != nullptr && app->OnCmdMsg(id, code);
    }
    if (msg.message == WM_SYSCOMMAND) {
        // A handler found here receives every system command, moving and closing included, so it
        // has to call Default for those it does not treat itself.
        const auto* entry = afx::FindEntry<afx::SysCommandEntry>(map);
        if (entry == nullptr) return false;
        (this->*entry->handler)(static_cast<UINT>(msg.wParam), msg.lParam);
        return true;
    }
    if (msg.message == WM_QUERYDRAGICON) {
        const auto* entry = afx::FindEntry<afx::QueryDragIconEntry>(map);
        if (entry == nullptr) return false;
        result = reinterpret_cast<LRESULT>((this->*entry->handler)());
        return true;
    }
    if (msg.message == WM_DESTROY) {
        const auto* entry = afx::FindEntry<afx::DestroyEntry>(map);
        if (entry == nullptr) return false;
        (this->*entry->handler)();
        return true;
    }
    if (IsCtlColor(msg.message)) {
        const auto* entry = afx::FindEntry<afx::CtlColorEntry>(map);
        if (entry == nullptr) return false;
        CDC dc(reinterpret_cast<HDC>(msg.wParam));
        CWnd* control = FromHandle(reinterpret_cast<HWND>(msg.lParam));
        // The handler gets the kind as an offset from the first colour message: WM_CTLCOLOREDIT
        // gives 1 and WM_CTLCOLORSTATIC gives 6.
        result = reinterpret_cast<LRESULT>(
            (this->*entry->handler)(&dc, control, msg.message - WM_CTLCOLORMSGBOX));
        return true;
    }
    return false;
}

LRESULT CWnd::HandleSubclassedMessage(const Message& msg) {
    LRESULT result = 0;
    if (!HandleGuarded(msg, [&] { return OnWndMsg(msg, result); })) {
        result = DefaultProcessing(msg);
    }
    // WM_NCDESTROY is the last message a window gets. The tie is cut only after the default
    // processing, which still needs the former procedure, and it must be cut because Windows can
    // reuse the handle.
    if (msg.message == WM_NCDESTROY) UnsubclassWindow();
    return result;
}

LRESULT CALLBACK CWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        CWnd* object = FromHandlePermanent(window);
        if (object == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
        return object->HandleSubclassedMessage(Message{message, wParam, lParam});
    } catch (...) {
        // No exception may leave this function, since its caller is the system's own code.
        return 0;
    }
}
