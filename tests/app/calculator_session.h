// Helpers of the calculator window tests: the real dialog on the real
// template, run modally as the application runs it and driven from inside
// its own modal loop; dialogs that it opens, answered by a WH_CBT hook; and
// keyboard input built as messages and fed through IsDialogMessage.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "stakecalc/control_ids.h"
#include "window_support.h"

namespace apptest {

inline constexpr char CALCULATOR_TITLE[] = "QRV Corvane";

// DoModal's result when the session ended the window after its body; the
// window's own ways out (Close, Escape, the close box) all end with IDCANCEL.
inline constexpr INT_PTR ENDED_BY_SESSION = IDOK;

// Runs a CStakeCalcDlg with &CAboutDlg::Run as its About box and as the
// application's main window, as the program does. `body` runs inside the
// modal loop once the window is up; then IDOK is posted to it. Returns
// DoModal's result. A watchdog fails the test and ends every dialog of the
// thread if, half a minute after the window opened, the window outlives its
// body or a box that the body opened is still open.
INT_PTR RunCalculator(const std::function<void(HWND calculator)>& body);

// Ends every dialog of this thread (EndDialog with -3), to get out of a run
// whose dialogs the test could not find.
void EndEveryDialogOfThread();

// Runs `step` from the message loop that is running at the next idle moment
// (a zero-delay thread timer): inside a nested modal loop, that is the
// nested box's loop.
void RunWhenIdle(std::function<void()> step);

// A WH_CBT hook on this thread that calls `onOpen` once for each dialog
// (window class #32770) other than `calculator` that is activated while the
// watcher lives. The hook also sees the calculator reactivated when a box
// closes; that is filtered out.
class DialogWatcher {
public:
    DialogWatcher(HWND calculator, std::function<void(HWND box)> onOpen);
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

    int OpenedCount() const noexcept { return m_opened; }

private:
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);

    HWND m_calculator;
    std::function<void(HWND)> m_onOpen;
    std::vector<HWND> m_seen;
    int m_opened = 0;
    HHOOK m_hook = nullptr;
    DialogWatcher* m_outer = nullptr;
};

// What a message box showed when it opened.
struct MessageBoxSeen {
    HWND owner = nullptr;
    bool ownerEnabled = true;
    std::string caption;
    std::string text;
    bool exclamationIcon = false;
    std::vector<int> buttons;  // ids of the visible push buttons
};
MessageBoxSeen ReadMessageBox(HWND box);

using testsupport::ClassOf;
using testsupport::WindowText;
std::string ItemText(HWND dialog, int id);
int FocusedId(HWND dialog);  // control id of GetFocus() if it is the dialog's child, else 0
std::string IdName(int id);  // IDC_... name for messages

// One message as the modal loop handles it: IsDialogMessage, and if that
// declines, TranslateMessage and DispatchMessage.
void Feed(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Hands the dialog's queued messages on as its modal loop would, paints
// included (the loop paints before it reaches timers), until none is left.
void PumpMessages(HWND dialog);
// WM_KEYDOWN of `key` to the focused control.
void PressKey(HWND dialog, UINT key);
// WM_CHAR of each character to the focused control.
void TypeText(HWND dialog, std::string_view text);
// Alt+letter as the system sends it: WM_SYSCHAR with the context bit.
void PressAlt(HWND dialog, char letter);
// Gives the focus to a control as Tab would (WM_NEXTDLGCTL, which selects an edit's text).
void FocusControl(HWND dialog, int id);

// Holds Shift down in this thread's keyboard state while it lives.
class ShiftHeld {
public:
    ShiftHeld();
    ~ShiftHeld();
    ShiftHeld(const ShiftHeld&) = delete;
    ShiftHeld& operator=(const ShiftHeld&) = delete;

private:
    BYTE m_saved[256];
};

// Control ids by column, rows 1 to 5.
inline constexpr int TAB_BOXES[] = {IDC_TAB1, IDC_TAB2, IDC_TAB3, IDC_TAB4, IDC_TAB5};
inline constexpr int DIV_BOXES[] = {IDC_DIV1, IDC_DIV2, IDC_DIV3, IDC_DIV4, IDC_DIV5};
// The sixteen result boxes in the order the form writes them.
inline constexpr int RESULT_BOXES[] = {
    IDC_OUTLAY1, IDC_OUTLAY2, IDC_OUTLAY3, IDC_OUTLAY4, IDC_OUTLAY5, IDC_RETURN1,
    IDC_RETURN2, IDC_RETURN3, IDC_RETURN4, IDC_RETURN5, IDC_PROFIT1, IDC_PROFIT2,
    IDC_PROFIT3, IDC_PROFIT4, IDC_PROFIT5, IDC_TOTAL_OUTLAY};
// A sheet of three runners, amount 100, and the sixteen result texts that the
// engine gives for it in each mode.
inline constexpr char SHEET_DIVIDENDS[][4] = {"2.5", "4.0", "6.0"};
inline constexpr char BET_FIGURES[] =
    "$49 $30 $20 $0 $0 $122 $120 $120 $0 $0 $23 $21 $21 $0 $0 $99";
inline constexpr char RETURN_FIGURES[] =
    "$40 $25 $16 $0 $0 $100 $100 $96 $0 $0 $19 $19 $15 $0 $0 $81";
inline constexpr char PROFIT_FIGURES[] =
    "$211 $131 $87 $0 $0 $527 $524 $522 $0 $0 $98 $95 $93 $0 $0 $429";
inline constexpr char START_FIGURES[] = "$0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0";

// All 27 edit boxes.
std::vector<int> AllEditBoxes();

std::vector<std::string> ResultTexts(HWND calculator);
std::string JoinTexts(const std::vector<std::string>& texts);

// Sets the six inputs as a user would see them: the texts go in with
// SetDlgItemText, which reports EN_CHANGE like typing does.
void EnterSheet(HWND calculator, const std::vector<std::string>& dividends,
                const std::string& amount);
// EnterSheet of SHEET_DIVIDENDS and amount 100.
void EnterExampleSheet(HWND calculator);
// BM_CLICK on a button, as a mouse click.
void Click(HWND dialog, int id);

}  // namespace apptest
