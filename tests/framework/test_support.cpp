#include "test_support.h"

#include <string>

namespace {

constexpr UINT_PTR WATCHDOG_TIMER = 0x7E57;

void CALLBACK EndHungDialog(HWND dialog, UINT, UINT_PTR, DWORD) {
    ::KillTimer(dialog, WATCHDOG_TIMER);
    ::EndDialog(dialog, CStepDialog::WATCHDOG_END);
}

}  // namespace

BEGIN_MESSAGE_MAP(CStepDialog, CDialog)
    ON_BN_CLICKED(IDC_TEST_STEP, OnStep)
END_MESSAGE_MAP()

BOOL CStepDialog::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    ::SetTimer(m_hWnd, WATCHDOG_TIMER, 10000, &EndHungDialog);
    ::PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TEST_STEP, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDC_TEST_STEP)));
    return result;
}

void CStepDialog::OnStep() {
    if (m_step) m_step(*this);
}
