// The application object and the program-wide functions of the layer.
#pragma once

#include "framework/afx_string.h"
#include "framework/message_map.h"
#include "framework/platform.h"

class CWnd;

#ifndef ID_HELP
#define ID_HELP 0xE146  // the help command (routed to CWinApp::OnHelp by an ON_COMMAND entry)
#endif

class CWinApp : public CCmdTarget {
public:
    // Becomes the one application object (AfxGetApp). Without a name, the
    // application name is the executable's file name without directory and extension.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    const char* m_pszAppName;  // the application name: caption of every message box
    HINSTANCE m_hInstance;     // the program's module
    // The main window: owner of message boxes and of dialogs without a parent.
    CWnd* m_pMainWnd = nullptr;

    // Called by AfxWinMain; FALSE (the default) ends the program without a message loop.
    virtual BOOL InitInstance();
    // The message loop, run when InitInstance returns TRUE, then ExitInstance;
    // returns WM_QUIT's code.
    virtual int Run();
    // The last step; when InitInstance returns FALSE, its result is the exit code.
    virtual int ExitInstance();

    // Shows a modal message box owned by the main window, captioned with the
    // application name; a type that asks for no icon gets the exclamation mark.
    virtual int DoMessageBox(const char* prompt, UINT type, UINT helpContext);

    // Asks for three-dimensional controls, which the platform always draws; TRUE.
    BOOL Enable3dControls();

    // The ID_HELP command. The program has no help file: nothing is shown.
    void OnHelp();

    DECLARE_MESSAGE_MAP()

private:
    CString m_appName;
};

// The application object, or null when the program has none.
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();  // the module that holds the program's resources

// The framework's entry: the application object's InitInstance, then Run if
// it returned TRUE, or else ExitInstance; returns the exit code (-1 without
// an application object).
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// Hosting of ActiveX controls in dialogs: not offered; does nothing.
void AfxEnableControlContainer();

// The application's DoMessageBox (or, without an application object, the
// same box with the executable's name); returns the button pressed.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpContext = 0);

// The module that holds resource `name` of `type`: the executable, which holds them all.
HINSTANCE AfxFindResourceHandle(const char* name, const char* type);
