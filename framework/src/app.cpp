/*
 * Holds the pointer to the current application object and drives the program's life through it.
 * Constructing a CWinApp registers it in g_app, so the object must exist before AfxWinMain runs;
 * AfxWinMain then calls InitInstance and enters the message loop in Run only when that returns
 * TRUE. The instance handle and the message box helper go through the same pointer and fall back
 * to the executable's own handle and name while it is null.
 */
#include "framework/app.h"

#include <string>

#include "framework/wnd.h"

namespace {

CWinApp* g_app = nullptr;

// The executable's file name without directory and extension.
std::string ExecutableName() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A return value equal to the buffer size means the path was cut off, so the buffer
        // doubles and the call is repeated. A failed call returns 0 and ends the loop with an
        // empty name.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.assign(path.size() * 2, '\0');
    }
    const size_t slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: "a.b.exe" becomes "a.b".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if ((type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
    return ::MessageBoxA(owner, text, caption, type);
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName)
    : m_hInstance(::GetModuleHandleA(nullptr)),
      m_appName(appName != nullptr ? CString(appName) : CString(ExecutableName())) {
    m_pszAppName = m_appName;
    g_app = this;
}

CWinApp::~CWinApp() {
    // A later object may have registered itself since; its pointer must survive this destructor.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return FALSE; }

int CWinApp::Run() {
    MSG msg{};
    BOOL got = FALSE;
    // GetMessageA returns 0 for WM_QUIT and -1 on an error, and both end the loop.
    while ((got = ::GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    ExitInstance();
    return got < 0 ? -1 : static_cast<int>(msg.wParam);
}

int CWinApp::ExitInstance() { return 0; }

int CWinApp::DoMessageBox(const char* prompt, UINT type, UINT /*helpContext: no help file*/) {
    HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    return ShowMessageBox(owner, prompt, m_pszAppName, type);
}

BOOL CWinApp::Enable3dControls() { return TRUE; }

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() {
    return g_app != nullptr ? g_app->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    app->m_hInstance = instance;
    // FALSE from InitInstance means there is no loop to run, as when a modal dialog was the whole
    // program.
    return app->InitInstance() ? app->Run() : app->ExitInstance();
}

void AfxEnableControlContainer() {}

int AfxMessageBox(const char* text, UINT type, UINT helpContext) {
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, type, helpContext);
    return ShowMessageBox(nullptr, text, ExecutableName().c_str(), type);
}

// The program's resources all live in its executable.
HINSTANCE AfxFindResourceHandle(const char* /*name*/, const char* /*type*/) {
    return AfxGetResourceHandle();
}
