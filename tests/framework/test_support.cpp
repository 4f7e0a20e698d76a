/*
 * Arms the watchdog and queues the step's click while the dialog initialises, so the click is
 * handled only when the modal loop dispatches it.
 */
#include "test_support.h"

BEGIN_MESSAGE_MAP(CStepDialog, CDialog)
    ON_BN_CLICKED(IDC_TEST_STEP, OnStep)
END_MESSAGE_MAP()

BOOL CStepDialog::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    const HWND self = m_hWnd;
    m_watchdog.emplace(10000, [self] {
        ::EndDialog(self, WATCHDOG_END);
        return true;
    });
    ::PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TEST_STEP, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDC_TEST_STEP)));
    return result;
}

void CStepDialog::OnStep() {
    if (m_step) m_step(*this);
}
