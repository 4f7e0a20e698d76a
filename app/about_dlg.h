// CAboutDlg: the About box that the calculator's system menu opens.
#pragma once

#include "framework/dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

    // Opens a new box modal to the main window and waits until it is closed.
    static void Run();

protected:
    void DoDataExchange(CDataExchange* pDX) override;  // binds nothing

    DECLARE_MESSAGE_MAP()
};
