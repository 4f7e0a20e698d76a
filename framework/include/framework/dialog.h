// CDialog: a modal dialog on a template of the program's resources, run by
// DialogBoxParam through the layer's one dialog procedure.
#pragma once

#include "framework/platform.h"
#include "framework/wnd.h"

class CDataExchange {
public:
    explicit CDataExchange(CWnd* dialog) noexcept : m_pDlgWnd(dialog) {}

    CWnd* m_pDlgWnd;  // the dialog whose controls are bound
};

// Binds `control` to the dialog's existing control with id `idc` (it is
// subclassed); a wrapper already bound is left as it is.
void DDX_Control(CDataExchange* pDX, int idc, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT idTemplate, CWnd* pParentWnd = nullptr) noexcept
        : m_idTemplate(idTemplate), m_pParentWnd(pParentWnd) {}

    // Creates the dialog from its template, runs it until it ends and returns
    // the end code (-1 when it could not be created). The owner is the parent
    // given at construction, otherwise the application's main window.
    virtual INT_PTR DoModal();

    // WM_INITDIALOG: calls DoDataExchange; TRUE lets the platform give the
    // focus to the first tab stop.
    virtual BOOL OnInitDialog();

    // Ends the modal run with `result` as DoModal's end code.
    void EndDialog(int result);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);  // binds the controls; empty here
    virtual void OnOK();                              // IDOK: EndDialog(IDOK)
    virtual void OnCancel();                          // IDCANCEL: EndDialog(IDCANCEL)

    // The dialog's default processing: DefDlgProc.
    LRESULT DefaultProcessing(const Message& msg) override;

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleDialogMessage(const Message& msg);

    UINT m_idTemplate;
    CWnd* m_pParentWnd;
    // Set while Default() runs DefDlgProc, which calls the dialog procedure
    // with the same message first: that call must report "not handled".
    const Message* m_defaultPending = nullptr;
};
