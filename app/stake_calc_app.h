// CStakeCalcApp: runs the calculator window once; closing it ends the program.
#pragma once

#include "framework/app.h"

class CStakeCalcApp : public CWinApp {
public:
    CStakeCalcApp();  // no name: the executable's name is the application's
    ~CStakeCalcApp() override;

    // Runs the calculator window modally and returns FALSE, so that no message
    // loop of the application's own follows.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
