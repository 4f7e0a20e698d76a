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

std::map<UINT_PTR, std::function<void()>>& IdleSteps() {
    static std::map<UINT_PTR, std::function<void()>> steps;
    return steps;
}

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

BOOL CALLBACK EndDialogOfThread(HWND window, LPARAM) {
    if (ClassOf(window) == "#32770") EndDialog(window, -3);
    return TRUE;
}

UINT_PTR g_watchdog = 0;
HWND g_calculator = nullptr;
bool g_bodyRunning = false;

struct OtherDialogs {
    HWND calculator;
    int count;
};

BOOL CALLBACK CountOtherDialogs(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<OtherDialogs*>(lParam);
    if (window != search->calculator && ClassOf(window) == "#32770") ++search->count;
    return TRUE;
}

void CALLBACK OnWatchdog(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_watchdog = 0;
    OtherDialogs others{g_calculator, 0};
    EnumThreadWindows(GetCurrentThreadId(), CountOtherDialogs, reinterpret_cast<LPARAM>(&others));
    if (g_bodyRunning && others.count == 0) {
        // A long body pumping its own messages, not a box left open.
        g_watchdog = SetTimer(nullptr, 0, WATCHDOG_MS, OnWatchdog);
        return;
    }
    ADD_FAILURE() << "the window was still open " << WATCHDOG_MS / 1000
                  << " s after it opened; every dialog of the thread is ended now";
    EndEveryDialogOfThread();
}

DialogWatcher* g_watcher = nullptr;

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

void EndEveryDialogOfThread() { EnumThreadWindows(GetCurrentThreadId(), EndDialogOfThread, 0); }

void RunWhenIdle(std::function<void()> step) {
    const UINT_PTR id = SetTimer(nullptr, 0, 0, OnIdleTimer);
    ASSERT_NE(id, 0u) << "SetTimer failed";
    IdleSteps()[id] = std::move(step);
}

INT_PTR RunCalculator(const std::function<void(HWND)>& body) {
    CStakeCalcDlg dialog(nullptr, &CAboutDlg::Run);
    CWinApp* app = AfxGetApp();
    app->m_pMainWnd = &dialog;
    bool ran = false;
    RunWhenIdle([&] {
        ran = true;
        const HWND window = dialog.m_hWnd;
        g_calculator = window;
        g_bodyRunning = true;
        body(window);
        g_bodyRunning = false;
        if (IsWindow(window)) PostMessageA(window, WM_COMMAND, ENDED_BY_SESSION, 0);
    });
    g_watchdog = SetTimer(nullptr, 0, WATCHDOG_MS, OnWatchdog);
    const INT_PTR result = dialog.DoModal();
    if (g_watchdog != 0) KillTimer(nullptr, g_watchdog);
    g_watchdog = 0;
    g_bodyRunning = false;
    g_calculator = nullptr;
    app->m_pMainWnd = nullptr;
    EXPECT_TRUE(ran) << "the window's modal loop never ran; DoModal returned " << result;
    return result;
}

DialogWatcher::DialogWatcher(HWND calculator, std::function<void(HWND)> onOpen)
    : m_calculator(calculator), m_onOpen(std::move(onOpen)), m_outer(g_watcher) {
    g_watcher = this;
    m_hook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    EXPECT_NE(m_hook, nullptr) << "SetWindowsHookEx(WH_CBT) failed";
}

DialogWatcher::~DialogWatcher() {
    if (m_hook != nullptr) UnhookWindowsHookEx(m_hook);
    g_watcher = m_outer;
}

LRESULT CALLBACK DialogWatcher::CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    DialogWatcher* self = g_watcher;
    if (self != nullptr && code == HCBT_ACTIVATE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        if (testsupport::IsNewDialogOfThisThread(window, self->m_calculator, self->m_seen)) {
            self->m_seen.push_back(window);
            ++self->m_opened;
            try {
                self->m_onOpen(window);
            } catch (...) {
                ADD_FAILURE() << "the dialog handler threw";
            }
        }
    }
    return CallNextHookEx(self != nullptr ? self->m_hook : nullptr, code, wParam, lParam);
}

namespace {

struct ButtonSearch {
    std::vector<int> ids;
    bool exclamation = false;
};

BOOL CALLBACK CollectBoxParts(HWND child, LPARAM lParam) {
    auto* search = reinterpret_cast<ButtonSearch*>(lParam);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    const std::string cls = ClassOf(child);
    // Wine's box has every button in its template and hides the ones not asked for.
    if (_stricmp(cls.c_str(), "Button") == 0 && (style & WS_VISIBLE) != 0) {
        search->ids.push_back(GetDlgCtrlID(child));
    }
    if (_stricmp(cls.c_str(), "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        const auto icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        if (icon != nullptr && icon == LoadIconA(nullptr, IDI_EXCLAMATION)) {
            search->exclamation = true;
        }
    }
    return TRUE;
}

}  // namespace

MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    seen.owner = GetWindow(box, GW_OWNER);
    seen.ownerEnabled = IsWindowEnabled(seen.owner) != FALSE;
    seen.caption = WindowText(box);
    // The message's static has id 0xFFFF in the boxes of Windows and of Wine.
    seen.text = ItemText(box, 0xFFFF);
    ButtonSearch search;
    EnumChildWindows(box, CollectBoxParts, reinterpret_cast<LPARAM>(&search));
    seen.buttons = search.ids;
    seen.exclamationIcon = search.exclamation;
    return seen;
}

std::string ItemText(HWND dialog, int id) {
    const HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) return "<no control " + std::to_string(id) + ">";
    return WindowText(item);
}

int FocusedId(HWND dialog) {
    const HWND focus = GetFocus();
    if (focus == nullptr || GetParent(focus) != dialog) return 0;
    return GetDlgCtrlID(focus);
}

std::string IdName(int id) {
    static const std::map<int, const char*> names = {
        {IDCANCEL, "IDCANCEL"},
        {IDC_OUTLAY1, "IDC_OUTLAY1"},
        {IDC_CALCULATE, "IDC_CALCULATE"},
        {IDC_RESET, "IDC_RESET"},
        {IDC_OUTLAY2, "IDC_OUTLAY2"},
        {IDC_OUTLAY3, "IDC_OUTLAY3"},
        {IDC_OUTLAY4, "IDC_OUTLAY4"},
        {IDC_OUTLAY5, "IDC_OUTLAY5"},
        {IDC_RETURN1, "IDC_RETURN1"},
        {IDC_RETURN2, "IDC_RETURN2"},
        {IDC_RETURN3, "IDC_RETURN3"},
        {IDC_RETURN4, "IDC_RETURN4"},
        {IDC_RETURN5, "IDC_RETURN5"},
        {IDC_PROFIT1, "IDC_PROFIT1"},
        {IDC_PROFIT2, "IDC_PROFIT2"},
        {IDC_PROFIT3, "IDC_PROFIT3"},
        {IDC_PROFIT4, "IDC_PROFIT4"},
        {IDC_PROFIT5, "IDC_PROFIT5"},
        {IDC_TAB1, "IDC_TAB1"},
        {IDC_DIV1, "IDC_DIV1"},
        {IDC_DIV2, "IDC_DIV2"},
        {IDC_DIV3, "IDC_DIV3"},
        {IDC_DIV4, "IDC_DIV4"},
        {IDC_DIV5, "IDC_DIV5"},
        {IDC_TAB2, "IDC_TAB2"},
        {IDC_TAB3, "IDC_TAB3"},
        {IDC_TAB4, "IDC_TAB4"},
        {IDC_TAB5, "IDC_TAB5"},
        {IDC_MODE_BET, "IDC_MODE_BET"},
        {IDC_MODE_RETURN, "IDC_MODE_RETURN"},
        {IDC_MODE_PROFIT, "IDC_MODE_PROFIT"},
        {IDC_AMOUNT, "IDC_AMOUNT"},
        {IDC_TOTAL_OUTLAY, "IDC_TOTAL_OUTLAY"},
        {IDC_TOTAL_LABEL, "IDC_TOTAL_LABEL"},
        {IDC_HEADER, "IDC_HEADER"},
        {IDC_PANEL_TAB, "IDC_PANEL_TAB"},
        {IDC_PANEL_DIV, "IDC_PANEL_DIV"},
        {IDC_PANEL_OUTLAY, "IDC_PANEL_OUTLAY"},
        {IDC_PANEL_RETURN, "IDC_PANEL_RETURN"},
        {IDC_PANEL_PROFIT, "IDC_PANEL_PROFIT"},
    };
    const auto found = names.find(id);
    if (found != names.end()) return found->second;
    return id == 0 ? "(no focus in the window)" : "id " + std::to_string(id);
}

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

void PressKey(HWND dialog, UINT key) {
    const UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    Feed(dialog, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16));
}

void TypeText(HWND dialog, std::string_view text) {
    for (char c : text) Feed(dialog, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void PressAlt(HWND dialog, char letter) {
    constexpr LPARAM ALT_DOWN = LPARAM{1} << 29;
    Feed(dialog, WM_SYSCHAR, static_cast<unsigned char>(letter), 1 | ALT_DOWN);
}

void FocusControl(HWND dialog, int id) {
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

ShiftHeld::ShiftHeld() {
    GetKeyboardState(m_saved);
    BYTE state[256];
    std::copy(std::begin(m_saved), std::end(m_saved), state);
    state[VK_SHIFT] = 0x80;
    state[VK_LSHIFT] = 0x80;
    SetKeyboardState(state);
}

ShiftHeld::~ShiftHeld() { SetKeyboardState(m_saved); }

std::vector<int> AllEditBoxes() {
    std::vector<int> ids(std::begin(TAB_BOXES), std::end(TAB_BOXES));
    ids.insert(ids.end(), std::begin(DIV_BOXES), std::end(DIV_BOXES));
    ids.push_back(IDC_AMOUNT);
    ids.insert(ids.end(), std::begin(RESULT_BOXES), std::end(RESULT_BOXES));
    return ids;
}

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

void EnterSheet(HWND calculator, const std::vector<std::string>& dividends,
                const std::string& amount) {
    for (size_t row = 0; row < std::size(DIV_BOXES); ++row) {
        const std::string text = row < dividends.size() ? dividends[row] : "0.0";
        SetDlgItemTextA(calculator, DIV_BOXES[row], text.c_str());
    }
    SetDlgItemTextA(calculator, IDC_AMOUNT, amount.c_str());
}

void EnterExampleSheet(HWND calculator) {
    EnterSheet(calculator, {SHEET_DIVIDENDS[0], SHEET_DIVIDENDS[1], SHEET_DIVIDENDS[2]}, "100");
}

void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

}  // namespace apptest
