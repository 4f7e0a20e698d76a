#include "stake_calc_app.h"

#include "about_dlg.h"
#include "stakecalc/stake_calc_dlg.h"

BEGIN_MESSAGE_MAP(CStakeCalcApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CStakeCalcApp::CStakeCalcApp() = default;

CStakeCalcApp::~CStakeCalcApp() = default;

BOOL CStakeCalcApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();

    CStakeCalcDlg dlg(nullptr, &CAboutDlg::Run);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The window object goes with this scope; nothing may point at it after.
    m_pMainWnd = nullptr;
    return FALSE;
}
