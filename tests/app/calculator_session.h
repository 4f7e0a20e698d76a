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

#include "stakecalc/box_columns.h"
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

// Runs `step` from the message loop that is running at the next idle moment
// (a zero-delay thread timer): inside a nested modal loop, that is the
// nested box's loop.
void RunWhenIdle(std::function<void()> step);

using testsupport::ClassOf;
using testsupport::DialogWatcher;
using testsupport::EndEveryDialogOfThread;
using testsupport::MessageBoxSeen;
using testsupport::ReadMessageBox;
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

using stakecalc::DIVIDEND_BOXES;
using stakecalc::EDIT_BOXES;
using stakecalc::RESULT_BOXES;  // in the order the form writes them
using stakecalc::TAB_BOXES;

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
