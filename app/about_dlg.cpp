#include "about_dlg.h"

#include "stakecalc/control_ids.h"

// OK, Enter, Escape and the close box end the box through the standard OK and cancel.
BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::Run() {
    CAboutDlg about;
    about.DoModal();
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }
