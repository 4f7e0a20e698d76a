// AfxMessageBox, watched by a WH_CBT hook: at the first HCBT_ACTIVATE of the
// box, read caption, text, icon, buttons and owner, then press OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/framework.h"
#include "test_support.h"

namespace {

using testsupport::MessageBoxSeen;

// AfxMessageBox while a watcher reads each box that opens, other than the
// dialog `owner` of the test, and presses its OK.
int WatchedMessageBox(HWND owner, const char* text, UINT type, std::vector<MessageBoxSeen>& boxes) {
    testsupport::DialogWatcher watcher(owner, [&](HWND box) {
        boxes.push_back(testsupport::ReadMessageBox(box));
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);  // pressed once the box runs
    });
    return AfxMessageBox(text, type, 0);
}

// The executable's name without directory and extension, as the test finds it.
std::string TestExecutableName() {
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    return name.substr(0, name.rfind('.'));
}

TEST(AfxMessageBox, CaptionTextIconButtonAndOwnerAreTheApplications) {
    CWinApp app;
    CStepDialog mainWindow;
    app.m_pMainWnd = &mainWindow;
    int pressed = 0;
    HWND owner = nullptr;
    std::vector<MessageBoxSeen> boxes;
    mainWindow.m_step = [&](CStepDialog& self) {
        owner = self.m_hWnd;
        pressed = WatchedMessageBox(owner, "No spread of stakes.\nTry again!", MB_OK, boxes);
        self.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, mainWindow.DoModal());
    EXPECT_EQ(IDOK, pressed);
    ASSERT_EQ(1u, boxes.size());
    const MessageBoxSeen& box = boxes[0];
    EXPECT_EQ("framework_tests", TestExecutableName());
    EXPECT_EQ(TestExecutableName(), box.caption);
    EXPECT_EQ(std::string(app.m_pszAppName), box.caption);
    EXPECT_EQ("No spread of stakes.\nTry again!", box.text);
    EXPECT_EQ(::LoadIconA(nullptr, IDI_EXCLAMATION), box.icon);
    EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
    EXPECT_EQ(owner, box.owner);
    EXPECT_FALSE(box.ownerEnabled) << "the owner is disabled while the box is open";
}

TEST(AfxMessageBox, AnIconThatIsAskedForIsKept) {
    CWinApp app;
    std::vector<MessageBoxSeen> boxes;
    EXPECT_EQ(IDOK, WatchedMessageBox(nullptr, "Information", MB_OK | MB_ICONINFORMATION, boxes));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(::LoadIconA(nullptr, IDI_INFORMATION), boxes[0].icon);
    EXPECT_EQ(nullptr, boxes[0].owner);  // no main window
}

TEST(AfxMessageBox, WithoutAnApplicationObjectTheExecutableNameIsTheCaption) {
    ASSERT_EQ(nullptr, AfxGetApp());
    std::vector<MessageBoxSeen> boxes;
    EXPECT_EQ(IDOK, WatchedMessageBox(nullptr, "No application", MB_OK, boxes));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(TestExecutableName(), boxes[0].caption);
    EXPECT_EQ(::LoadIconA(nullptr, IDI_EXCLAMATION), boxes[0].icon);
}

TEST(CWinApp, OneObjectNamedAfterTheExecutable) {
    EXPECT_EQ(nullptr, AfxGetApp());
    {
        CWinApp app;
        EXPECT_EQ(&app, AfxGetApp());
        EXPECT_STREQ("framework_tests", app.m_pszAppName);
        EXPECT_EQ(::GetModuleHandleA(nullptr), app.m_hInstance);
        EXPECT_FALSE(app.InitInstance());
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
