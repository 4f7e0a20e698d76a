// AfxMessageBox, watched by a WH_CBT hook: at the first HCBT_ACTIVATE of the
// box, read caption, text, icon, buttons and owner, then press OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/framework.h"
#include "test_support.h"

namespace {

struct SeenBox {
    std::string caption;
    std::string text;
    HICON icon = nullptr;
    std::vector<int> buttons;  // control ids of the box's buttons
    HWND owner = nullptr;
};

// The boxes the hook saw while a test waits for one; the test's own dialog
// (`s_owner`) is no box.
std::vector<SeenBox> s_boxes;
std::vector<HWND> s_boxWindows;
bool s_waiting = false;
HWND s_owner = nullptr;

// AfxMessageBox while the hook watches.
int WatchedMessageBox(const char* text, UINT type) {
    s_waiting = true;
    const int pressed = AfxMessageBox(text, type, 0);
    s_waiting = false;
    return pressed;
}

BOOL CALLBACK ReadChild(HWND child, LPARAM lParam) {
    auto& box = *reinterpret_cast<SeenBox*>(lParam);
    const std::string cls = testsupport::ClassOf(child);
    const LONG style = ::GetWindowLongA(child, GWL_STYLE);
    if (_stricmp(cls.c_str(), "Button") == 0) {
        box.buttons.push_back(::GetDlgCtrlID(child));
    } else if (_stricmp(cls.c_str(), "Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON) {
            box.icon = reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
        } else if (box.text.empty()) {
            box.text = WindowText(child);
        }
    }
    return TRUE;
}

LRESULT CALLBACK WatchBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        auto window = reinterpret_cast<HWND>(wParam);
        if (s_waiting && testsupport::IsNewDialogOfThisThread(window, s_owner, s_boxWindows)) {
            s_boxWindows.push_back(window);
            SeenBox box;
            box.caption = WindowText(window);
            box.owner = ::GetWindow(window, GW_OWNER);
            ::EnumChildWindows(window, &ReadChild, reinterpret_cast<LPARAM>(&box));
            s_boxes.push_back(box);
            ::PostMessageA(window, WM_COMMAND, IDOK, 0);  // press OK once the box runs
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class AfxMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_boxes.clear();
        s_boxWindows.clear();
        s_owner = nullptr;
        m_hook = ::SetWindowsHookExA(WH_CBT, &WatchBoxes, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(nullptr, m_hook);
    }
    void TearDown() override { ::UnhookWindowsHookEx(m_hook); }

    HHOOK m_hook = nullptr;
};

// The executable's name without directory and extension, as the test finds it.
std::string TestExecutableName() {
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    return name.substr(0, name.rfind('.'));
}

TEST_F(AfxMessageBoxTest, CaptionTextIconButtonAndOwnerAreTheApplications) {
    CWinApp app;
    CStepDialog mainWindow;
    app.m_pMainWnd = &mainWindow;
    int pressed = 0;
    mainWindow.m_step = [&](CStepDialog& self) {
        s_owner = self.m_hWnd;
        pressed = WatchedMessageBox("No spread of stakes.\nTry again!", MB_OK);
        self.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, mainWindow.DoModal());
    EXPECT_EQ(IDOK, pressed);
    ASSERT_EQ(1u, s_boxes.size());
    const SeenBox& box = s_boxes[0];
    EXPECT_EQ("framework_tests", TestExecutableName());
    EXPECT_EQ(TestExecutableName(), box.caption);
    EXPECT_EQ(std::string(app.m_pszAppName), box.caption);
    EXPECT_EQ("No spread of stakes.\nTry again!", box.text);
    EXPECT_EQ(::LoadIconA(nullptr, IDI_EXCLAMATION), box.icon);
    EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
    EXPECT_EQ(s_owner, box.owner);
}

TEST_F(AfxMessageBoxTest, AnIconThatIsAskedForIsKept) {
    CWinApp app;
    EXPECT_EQ(IDOK, WatchedMessageBox("Information", MB_OK | MB_ICONINFORMATION));
    ASSERT_EQ(1u, s_boxes.size());
    EXPECT_EQ(::LoadIconA(nullptr, IDI_INFORMATION), s_boxes[0].icon);
    EXPECT_EQ(nullptr, s_boxes[0].owner);  // no main window
}

TEST_F(AfxMessageBoxTest, WithoutAnApplicationObjectTheExecutableNameIsTheCaption) {
    ASSERT_EQ(nullptr, AfxGetApp());
    EXPECT_EQ(IDOK, WatchedMessageBox("No application", MB_OK));
    ASSERT_EQ(1u, s_boxes.size());
    EXPECT_EQ(TestExecutableName(), s_boxes[0].caption);
    EXPECT_EQ(::LoadIconA(nullptr, IDI_EXCLAMATION), s_boxes[0].icon);
}

TEST(CWinApp, OneObjectNamedAfterTheExecutable) {
    EXPECT_EQ(nullptr, AfxGetApp());
    {
        CWinApp app;
        EXPECT_EQ(&app, AfxGetApp());
        EXPECT_STREQ("framework_tests", app.m_pszAppName);
        EXPECT_EQ(::GetModuleHandleA(nullptr), app.m_hInstance);
        EXPECT_TRUE(app.Enable3dControls());
        EXPECT_FALSE(app.InitInstance());
        AfxEnableControlContainer();
    }
    EXPECT_EQ(nullptr, AfxGetApp());
    CWinApp named("Named");
    EXPECT_STREQ("Named", named.m_pszAppName);
}

// AfxWinMain runs InitInstance, and ExitInstance after it; no message loop when it says FALSE.
class CCountingApp : public CWinApp {
public:
    std::vector<std::string> m_calls;
    BOOL InitInstance() override {
        m_calls.push_back("InitInstance");
        return FALSE;
    }
    int Run() override {
        m_calls.push_back("Run");
        return 0;
    }
    int ExitInstance() override {
        m_calls.push_back("ExitInstance");
        return 7;
    }
};

TEST(CWinApp, AfxWinMainRunsInitInstanceThenExitInstance) {
    CCountingApp app;
    EXPECT_EQ(7, AfxWinMain(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW));
    EXPECT_EQ((std::vector<std::string>{"InitInstance", "ExitInstance"}), app.m_calls);
}

TEST(CWinApp, ResourcesAreFoundInTheExecutable) {
    EXPECT_EQ(::GetModuleHandleA(nullptr),
              AfxFindResourceHandle(MAKEINTRESOURCEA(IDD_TEST_DIALOG), RT_DIALOG));
}

}  // namespace
