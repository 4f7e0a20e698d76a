#include "framework/dialog.h"

#include "framework/app.h"

namespace {

// Messages whose result a dialog procedure returns itself rather than through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
           message == WM_INITDIALOG || message == WM_QUERYDRAGICON || message == WM_COMPAREITEM ||
           message == WM_VKEYTOITEM || message == WM_CHARTOITEM;
}

// A dialog opens centred over its owner, or on its screen when it has none
// (or a hidden one), and never past the edges of the work area.
void CentreOverOwner(HWND dialog) {
    RECT box{};
    if (!::GetWindowRect(dialog, &box)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT area = monitor.rcWork;
    RECT around = area;
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &around);
    }
    const LONG width = box.right - box.left;
    const LONG height = box.bottom - box.top;
    LONG left = (around.left + around.right - width) / 2;
    LONG top = (around.top + around.bottom - height) / 2;
    if (left + width > area.right) left = area.right - width;
    if (top + height > area.bottom) top = area.bottom - height;
    if (left < area.left) left = area.left;
    if (top < area.top) top = area.top;
    ::SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

void DDX_Control(CDataExchange* pDX, int idc, CWnd& control) {
    if (control.m_hWnd == nullptr) control.SubclassDlgItem(static_cast<UINT>(idc), pDX->m_pDlgWnd);
}

INT_PTR CDialog::DoModal() {
    CWnd* owner = m_pParentWnd;
    if (owner == nullptr) {
        CWinApp* app = AfxGetApp();
        if (app != nullptr && app->m_pMainWnd != this) owner = app->m_pMainWnd;
    }
    const char* name = MAKEINTRESOURCEA(m_idTemplate);
    const INT_PTR result = ::DialogBoxParamA(AfxFindResourceHandle(name, RT_DIALOG), name,
                                             owner != nullptr ? owner->m_hWnd : nullptr,
                                             &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    Detach();  // normally done at WM_NCDESTROY already
    return result;
}

BOOL CDialog::OnInitDialog() {
    CDataExchange exchange(this);
    DoDataExchange(&exchange);
    return TRUE;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefaultProcessing(const Message& msg) {
    // DefDlgProc first hands the message to the dialog procedure again; that
    // call finds m_defaultPending and reports the message as not handled.
    const Message* outer = m_defaultPending;
    m_defaultPending = &msg;
    const LRESULT result = ::DefDlgProcA(m_hWnd, msg.message, msg.wParam, msg.lParam);
    m_defaultPending = outer;
    return result;
}

INT_PTR CDialog::HandleDialogMessage(const Message& msg) {
    if (m_defaultPending != nullptr && m_defaultPending->message == msg.message &&
        m_defaultPending->wParam == msg.wParam && m_defaultPending->lParam == msg.lParam) {
        m_defaultPending = nullptr;  // later messages inside the default processing are handled
        return FALSE;
    }
    HWND window = m_hWnd;
    LRESULT result = 0;
    const bool handled = HandleGuarded(msg, [&] {
        if (msg.message != WM_INITDIALOG) return OnWndMsg(msg, result);
        CentreOverOwner(window);
        result = OnInitDialog();
        return true;
    });
    if (msg.message == WM_NCDESTROY) Detach();
    if (!handled) return FALSE;
    if (ReturnsResultDirectly(msg.message)) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        auto* dialog = static_cast<CDialog*>(FromHandlePermanent(window));
        if (dialog == nullptr) {
            // The object is tied to its window by WM_INITDIALOG, whose lParam
            // DoModal set to the object; earlier messages (WM_SETFONT) get the
            // default processing.
            if (message != WM_INITDIALOG) return FALSE;
            dialog = reinterpret_cast<CDialog*>(lParam);
            if (dialog == nullptr || !dialog->Attach(window)) return FALSE;
        }
        return dialog->HandleDialogMessage(Message{message, wParam, lParam});
    } catch (...) {
        return FALSE;
    }
}
