// The application object runs the window as its main window, once.
#include <gtest/gtest.h>

#include "calculator_session.h"
#include "framework/wnd.h"
#include "stake_calc_app.h"
#include "stakecalc/control_ids.h"

namespace apptest {
namespace {

BOOL CALLBACK FindCalculator(HWND window, LPARAM lParam) {
    // Returning TRUE continues the enumeration; the first window with the right title is stored
    // through lParam and FALSE ends the search.
    if (WindowText(window) != CALCULATOR_TITLE) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

TEST(CalculatorApplication, InitInstanceRunsTheWindowAsMainWindowWithItsAboutBox) {
    CWinApp* app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    HWND calculator = nullptr;
    HWND mainWindow = nullptr;
    int aboutBoxes = 0;
    // InitInstance returns only once the window has closed, so everything that needs it open is
    // queued beforehand.
    RunWhenIdle([&] {
        EnumThreadWindows(GetCurrentThreadId(), FindCalculator,
                          reinterpret_cast<LPARAM>(&calculator));
        if (calculator == nullptr) {
            ADD_FAILURE() << "no window titled " << CALCULATOR_TITLE << " on this thread";
            // A dialog left open here would keep InitInstance from returning and hang the test.
            EndEveryDialogOfThread();
            return;
        }
        mainWindow = app->m_pMainWnd != nullptr ? app->m_pMainWnd->m_hWnd : nullptr;
        {
            // The About box is modal, so the SendMessageA below returns only after the watcher has
            // closed the box. Every box gets its IDOK, even one with a wrong title or owner, so
            // that a mistake shows up in the count and not as a hang.
            DialogWatcher watcher(calculator, [&](HWND box) {
                if (WindowText(box) == "About Corvane" && GetWindow(box, GW_OWNER) == calculator) {
                    ++aboutBoxes;
                }
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            });
            SendMessageA(calculator, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        }
        Click(calculator, IDCANCEL);
    });
    EXPECT_FALSE(app->InitInstance()) << "no message loop of the application's own follows";
    EXPECT_NE(calculator, nullptr);
    EXPECT_EQ(mainWindow, calculator) << "the window is the application's main window";
    EXPECT_EQ(aboutBoxes, 1) << "About boxes owned by the window";
    EXPECT_FALSE(IsWindow(calculator)) << "the window is gone when InitInstance returns";
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

}  // namespace
}  // namespace apptest
