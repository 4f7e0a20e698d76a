/*
 * Opens the real calculator window inside a test, lets the test's body drive it and closes it
 * again. DoModal blocks, so RunCalculator first queues the body with RunWhenIdle, and a timer then
 * runs it from inside the modal loop on the same thread. Once the body returns, a posted
 * ENDED_BY_SESSION command ends the loop, while a watchdog guards against a dialog nobody answers.
 * The helpers below read texts, feed keys and fill boxes through window messages, and belong in a
 * body, while the window is open.
 */
#include "calculator_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <map>
#include <string>
#include <utility>

#include "about_dlg.h"
#include "stake_calc_app.h"
#include "stakecalc/control_ids.h"
#include "stakecalc/stake_calc_dlg.h"

// The program's application object, so that message boxes and the About box
// get the caption and owner that they get in the program.
CStakeCalcApp testApplication;

namespace apptest {
namespace {

constexpr UINT WATCHDOG_MS = 30000;

// Steps waiting for their timer, keyed by timer id, since a timer callback receives no pointer of
// its own through which to find its step.
std::map<UINT_PTR, std::function<void()>>& IdleSteps() {
    static std::map<UINT_PTR, std::function<void()>> steps;
    return steps;
}

// Timers repeat, so this one is killed first. The step is moved out and erased before it runs,
// because it may pump messages or queue another step and so change the map. Exceptions stop here
// rather than unwind through the system's message dispatch.
void CALLBACK OnIdleTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto& steps = IdleSteps();
    const auto found = steps.find(id);
    if (found == steps.end()) return;
    std::function<void()> step = std::move(found->second);
    steps.erase(found);
    try {
        step();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "step threw: " << error.what();
    } catch (...) {
        ADD_FAILURE() << "step threw";
    }
}

struct OtherDialogs {
    HWND calculator;
    int count;
};

// "#32770" is the system's window class for dialogs, message boxes included. Returning TRUE keeps
// the enumeration going, so the count is complete.
BOOL CALLBACK CountOtherDialogs(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<OtherDialogs*>(lParam);
    if (window != search->calculator && ClassOf(window) == "#32770") ++search->count;
    return TRUE;
}

MSG MessageTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    return msg;
}

}  // namespace

// With no window, SetTimer picks a new id itself. Timer messages come only when the queue has
// nothing more urgent, and only when this thread dispatches them, so storing the step after
// starting the timer is early enough.
void RunWhenIdle(std::function<void()> step) {
    const UINT_PTR id = SetTimer(nullptr, 0, 0, OnIdleTimer);
    ASSERT_NE(id, 0u) << "SetTimer failed";
    IdleSteps()[id] = std::move(step);
}

// Returns what DoModal returned: ENDED_BY_SESSION if the body left the window open, or the closing
// command, such as IDCANCEL, if the body closed it.
INT_PTR RunCalculator(const std::function<void(HWND)>& body) {
    CStakeCalcDlg dialog(nullptr, &CAboutDlg::Run);
    CWinApp* app = AfxGetApp();
    // Makes the dialog the application's main window for as long as it runs; it is a local object,
    // so the pointer is cleared after DoModal.
    app->m_pMainWnd = &dialog;
    bool ran = false;
    bool bodyRunning = false;
    RunWhenIdle([&] {
        ran = true;
        const HWND window = dialog.m_hWnd;
        bodyRunning = true;
        body(window);
        bodyRunning = false;
        // Posted, not sent, so that the step is back in the modal loop before the window closes.
        if (IsWindow(window)) PostMessageA(window, WM_COMMAND, ENDED_BY_SESSION, 0);
    });
    INT_PTR result = 0;
    {
        // The inner block limits the watchdog to DoModal. If a message box stays unanswered during
        // a click, bodyRunning is true and others.count is 1, so the dialogs are ended.
        testsupport::Watchdog watchdog(WATCHDOG_MS, [&] {
            OtherDialogs others{dialog.m_hWnd, 0};
            EnumThreadWindows(GetCurrentThreadId(), CountOtherDialogs,
                              reinterpret_cast<LPARAM>(&others));
            // A long body pumping its own messages, not a box left open.
            if (bodyRunning && others.count == 0) return false;
            ADD_FAILURE() << "the window was still open " << WATCHDOG_MS / 1000
                          << " s after it opened; every dialog of the thread is ended now";
            EndEveryDialogOfThread();
            return true;
        });
        result = dialog.DoModal();
    }
    app->m_pMainWnd = nullptr;
    EXPECT_TRUE(ran) << "the window's modal loop never ran; DoModal returned " << result;
    return result;
}

// A missing control yields a text naming its id, so it cannot pass for an empty box.
std::string ItemText(HWND dialog, int id) {
    const HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) return "<no control " + std::to_string(id) + ">";
    return WindowText(item);
}

// Gives 0 unless the focus is on a direct child of the dialog; IdName has a wording for that 0.
int FocusedId(HWND dialog) {
    const HWND focus = GetFocus();
    if (focus == nullptr || GetParent(focus) != dialog) return 0;
    return GetDlgCtrlID(focus);
}

std::string IdName(int id) {
    for (const stakecalc::BoxColumn* column : stakecalc::BOX_COLUMNS) {
        for (int row = 0; row < stakecalc::RUNNER_COUNT; ++row) {
            if (column->boxes[row] == id) return column->idName + std::to_string(row + 1);
        }
    }
// Builds the printed name from the constant itself, so the two cannot drift apart.
#define NAMED(id) \
    { id, #id }
    static const std::map<int, const char*> others = {
        NAMED(IDCANCEL),         NAMED(IDC_CALCULATE),    NAMED(IDC_RESET),
        NAMED(IDC_MODE_BET),     NAMED(IDC_MODE_RETURN),  NAMED(IDC_MODE_PROFIT),
        NAMED(IDC_AMOUNT),       NAMED(IDC_TOTAL_OUTLAY), NAMED(IDC_TOTAL_LABEL),
        NAMED(IDC_HEADER),       NAMED(IDC_PANEL_TAB),    NAMED(IDC_PANEL_DIV),
        NAMED(IDC_PANEL_OUTLAY), NAMED(IDC_PANEL_RETURN), NAMED(IDC_PANEL_PROFIT),
    };
#undef NAMED
    const auto found = others.find(id);
    if (found != others.end()) return found->second;
    return id == 0 ? "(no focus in the window)" : "id " + std::to_string(id);
}

// The dialog manager gets the message first, as it handles Tab, Enter and Alt letters. Only what
// it declines is dispatched, or a key would act twice.
void Feed(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg = MessageTo(GetFocus(), message, wParam, lParam);
    if (!IsDialogMessageA(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void PumpMessages(HWND dialog) {
    MSG msg;
    // Bounded, in case something keeps asking to be painted.
    for (int handed = 0; handed < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
         ++handed) {
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// The low 16 bits hold the repeat count and bits 16 to 23 the scan code: Tab, scan code 0x0F,
// gives 0x000F0001.
void PressKey(HWND dialog, UINT key) {
    const UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    Feed(dialog, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16));
}

// The cast keeps characters above 0x7F from being sign-extended into a huge WPARAM.
void TypeText(HWND dialog, std::string_view text) {
    for (char c : text) Feed(dialog, WM_CHAR, static_cast<unsigned char>(c), 1);
}

// Bit 29 tells the receiver that Alt is down, giving 0x20000001 with the repeat count.
void PressAlt(HWND dialog, char letter) {
    constexpr LPARAM ALT_DOWN = LPARAM{1} << 29;
    Feed(dialog, WM_SYSCHAR, static_cast<unsigned char>(letter), 1 | ALT_DOWN);
}

// Unlike a bare SetFocus, this message lets the dialog manager update the default button and
// select an edit box's text. TRUE means that wParam is a window handle.
void FocusControl(HWND dialog, int id) {
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

// The high bit, 0x80, marks a key as down. The state stays changed until this object is destroyed,
// so its scope sets how long Shift is held.
ShiftHeld::ShiftHeld() {
    GetKeyboardState(m_saved);
    BYTE state[256];
    std::copy(std::begin(m_saved), std::end(m_saved), state);
    state[VK_SHIFT] = 0x80;
    state[VK_LSHIFT] = 0x80;
    SetKeyboardState(state);
}

ShiftHeld::~ShiftHeld() { SetKeyboardState(m_saved); }

std::vector<std::string> ResultTexts(HWND calculator) {
    std::vector<std::string> texts;
    for (int id : RESULT_BOXES) texts.push_back(ItemText(calculator, id));
    return texts;
}

std::string JoinTexts(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        if (!joined.empty()) joined += ' ';
        joined += text;
    }
    return joined;
}

// Overwrites every dividend row, so nothing remains of an earlier sheet: {"1.5", "1.5"} leaves the
// other rows at "0.0".
void EnterSheet(HWND calculator, const std::vector<std::string>& dividends,
                const std::string& amount) {
    for (size_t row = 0; row < DIVIDEND_BOXES.size(); ++row) {
        const std::string text = row < dividends.size() ? dividends[row] : "0.0";
        SetDlgItemTextA(calculator, DIVIDEND_BOXES[row], text.c_str());
    }
    SetDlgItemTextA(calculator, IDC_AMOUNT, amount.c_str());
}

void EnterExampleSheet(HWND calculator) {
    EnterSheet(calculator, {SHEET_DIVIDENDS[0], SHEET_DIVIDENDS[1], SHEET_DIVIDENDS[2]}, "100");
}

// Sent, so the button's command has been fully handled on return, including any modal box it
// opened.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

}  // namespace apptest
