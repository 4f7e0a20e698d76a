// The system menu's About item, the About box it opens, and the system
// commands that go on to the default processing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "calculator_session.h"
#include "stakecalc/control_ids.h"

namespace apptest {
namespace {

// The buffer starts zeroed, so a position without text gives an empty string; a text longer than
// 127 characters is cut to fit.
std::string MenuItemText(HMENU menu, int position) {
    char text[128] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

TEST(CalculatorSystemMenu, EndsWithASeparatorAndTheAboutItem) {
    RunCalculator([](HWND calculator) {
        // FALSE returns the window's own copy of the menu with the items added to it. TRUE would
        // reset the menu to the system's default.
        const HMENU menu = GetSystemMenu(calculator, FALSE);
        ASSERT_NE(menu, nullptr);
        const int count = GetMenuItemCount(menu);
        // The checks below index count - 2 and count - 1. The assertion also catches the -1 that
        // GetMenuItemCount returns on failure.
        ASSERT_GE(count, 2);
        MENUITEMINFOA separator{};
        separator.cbSize = sizeof separator;
        separator.fMask = MIIM_FTYPE;
        ASSERT_TRUE(GetMenuItemInfoA(menu, static_cast<UINT>(count - 2), TRUE, &separator));
        EXPECT_TRUE(separator.fType & MFT_SEPARATOR) << "item " << count - 2 << " is a separator";
        EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
        EXPECT_EQ(MenuItemText(menu, count - 1), "&About Corvane...");
        int aboutItems = 0;
        // The comparison adds 1 for a match and 0 otherwise, so an item added twice shows as 2.
        for (int i = 0; i < count; ++i) aboutItems += GetMenuItemID(menu, i) == IDM_ABOUTBOX;
        EXPECT_EQ(aboutItems, 1);
    });
}

// What the About box showed, read once its modal loop runs.
struct AboutSeen {
    // Kept only as a value to compare or to pass to IsWindow: by the time a test looks at it, the
    // box has been closed.
    HWND box = nullptr;
    std::string title;
    std::vector<std::string> texts;  // the statics' texts in template order
    bool hasIconControl = false;
    std::string focus;  // text of the focused control
    std::string okText;
    HWND owner = nullptr;
    bool ownerEnabled = true;
};

BOOL CALLBACK CollectStatics(HWND child, LPARAM lParam) {
    auto* seen = reinterpret_cast<AboutSeen*>(lParam);
    if (_stricmp(ClassOf(child).c_str(), "Static") != 0) return TRUE;
    // The static's type is a number in the low bits, not a set of flags, so it has to be masked
    // and compared whole. SS_ICON is 3, and testing its bits would also match SS_CENTER (1) and
    // SS_RIGHT (2).
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        seen->hasIconControl = true;
    } else {
        seen->texts.push_back(WindowText(child));
    }
    return TRUE;
}

// Has to run on the box's own thread while the box is open: GetFocus answers only for the calling
// thread, and the owner's disabled state lasts no longer than the modal loop.
AboutSeen ReadAboutBox(HWND box) {
    AboutSeen seen;
    seen.box = box;
    seen.title = WindowText(box);
    EnumChildWindows(box, CollectStatics, reinterpret_cast<LPARAM>(&seen));
    seen.focus = GetFocus() != nullptr ? WindowText(GetFocus()) : "(none)";
    seen.okText = ItemText(box, IDOK);
    seen.owner = GetWindow(box, GW_OWNER);
    seen.ownerEnabled = IsWindowEnabled(seen.owner) != FALSE;
    return seen;
}

enum class CloseBy { OkButton, Enter, Escape, CloseBox };

// The messages are posted, not sent, so that the box's modal loop fetches them once the current
// step has returned. That loop passes keys through IsDialogMessage, which turns Enter into the
// default button and Escape into IDCANCEL; a key sent straight to the control would skip it.
void Close(HWND box, CloseBy way) {
    const HWND ok = GetDlgItem(box, IDOK);
    const LPARAM keyDown = 1;
    switch (way) {
        case CloseBy::OkButton:
            PostMessageA(ok, BM_CLICK, 0, 0);
            break;
        case CloseBy::Enter:
            PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, keyDown);
            break;
        case CloseBy::Escape:
            PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, keyDown);
            break;
        case CloseBy::CloseBox:
            PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
    }
}

// Opens the About box with `command` and closes it the given way; returns
// what it showed, or an AboutSeen with no box if none opened.
std::vector<AboutSeen> OpenAbout(HWND calculator, WPARAM command, CloseBy way) {
    std::vector<AboutSeen> seen;
    DialogWatcher watcher(calculator, [&](HWND box) {
        // The focus is placed after activation; look once the box's loop runs.
        RunWhenIdle([&seen, box, way] {
            // Reading comes before closing, since texts, focus and owner can be asked for only
            // while the box exists.
            seen.push_back(ReadAboutBox(box));
            Close(box, way);
        });
    });
    // The send does not return while the box is open, so `seen` and the watcher, both locals
    // captured by reference, are still alive when the idle step runs inside it.
    SendMessageA(calculator, WM_SYSCOMMAND, command, 0);
    return seen;
}

struct AboutCase {
    const char* name;
    WPARAM command;
    CloseBy way;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AboutCase& param, std::ostream* out) { *out << param.name; }

class CalculatorAboutBox : public testing::TestWithParam<AboutCase> {};

TEST_P(CalculatorAboutBox, OpensFromTheAboutCommandAndClosesEveryWay) {
    const AboutCase& param = GetParam();
    RunCalculator([&](HWND calculator) {
        const std::vector<AboutSeen> seen = OpenAbout(calculator, param.command, param.way);
        // SendMessage returns only when the box has gone, so it did close.
        ASSERT_EQ(seen.size(), 1u) << "About boxes opened";
        const AboutSeen& about = seen.front();
        EXPECT_FALSE(IsWindow(about.box)) << "the box is destroyed";
        EXPECT_TRUE(IsWindowEnabled(calculator)) << "the window is enabled again";
        EXPECT_EQ(about.title, "About Corvane");
        EXPECT_TRUE(about.hasIconControl);
        ASSERT_EQ(about.texts.size(), 2u);
        EXPECT_EQ(about.texts[0], "Corvane Version 1.0");
        EXPECT_NE(about.texts[1].find('\n'), std::string::npos)
            << "the credit is two lines: \"" << about.texts[1] << "\"";
        EXPECT_EQ(about.okText, "OK");
        EXPECT_EQ(about.focus, "OK") << "the focus is on the OK button";
        EXPECT_EQ(about.owner, calculator) << "the box is owned by the window";
        EXPECT_FALSE(about.ownerEnabled) << "the window is disabled while the box is open";
    });
}

// The system uses the low four bits of a WM_SYSCOMMAND value itself, so a handler must mask them
// off before comparing. With IDM_ABOUTBOX at 0x0010, the last case sends 0x001F, and 0x001F &
// 0xFFF0 is 0x0010 again. The names become parts of test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, CalculatorAboutBox,
    testing::Values(AboutCase{"AboutClosedByOk", IDM_ABOUTBOX, CloseBy::OkButton},
                    AboutCase{"AboutClosedByEnter", IDM_ABOUTBOX, CloseBy::Enter},
                    AboutCase{"AboutClosedByEscape", IDM_ABOUTBOX, CloseBy::Escape},
                    AboutCase{"AboutClosedByCloseBox", IDM_ABOUTBOX, CloseBy::CloseBox},
                    // The low four bits belong to the system.
                    AboutCase{"LowBitsSetClosedByEnter", IDM_ABOUTBOX | 0xF, CloseBy::Enter}),
    [](const testing::TestParamInfo<AboutCase>& info) { return std::string(info.param.name); });

TEST(CalculatorSystemMenu, AboutBoxOpensAgainAndTheWindowKeepsItsContents) {
    RunCalculator([](HWND calculator) {
        EnterExampleSheet(calculator);
        Click(calculator, IDC_MODE_PROFIT);
        Click(calculator, IDC_CALCULATE);
        // Tab box 4 starts as "4", so 12 is a text that would be lost if opening the box set the
        // window up afresh.
        SetDlgItemTextA(calculator, IDC_TAB4, "12");
        std::vector<std::string> before;
        for (int id : EDIT_BOXES) before.push_back(ItemText(calculator, id));

        // Starting from null makes the first round check that a box was seen at all; later rounds
        // compare with the box before.
        HWND previous = nullptr;
        for (int round = 0; round < 3; ++round) {
            const std::vector<AboutSeen> seen = OpenAbout(calculator, IDM_ABOUTBOX, CloseBy::Enter);
            ASSERT_EQ(seen.size(), 1u) << "round " << round;
            EXPECT_NE(seen.front().box, previous) << "each time a new box";
            previous = seen.front().box;
        }
        std::vector<std::string> after;
        for (int id : EDIT_BOXES) after.push_back(ItemText(calculator, id));
        EXPECT_EQ(JoinTexts(after), JoinTexts(before));
        EXPECT_EQ(SendDlgItemMessageA(calculator, IDC_MODE_PROFIT, BM_GETCHECK, 0, 0), BST_CHECKED);
    });
}

TEST(CalculatorSystemMenu, NextCommandGoesToTheDefaultProcessing) {
    const INT_PTR end = RunCalculator([](HWND calculator) {
        int opened = 0;
        DialogWatcher watcher(calculator, [&](HWND box) {
            ++opened;
            // Cancels an unexpected box at once; otherwise the send below would stay in that box's
            // modal loop until the watchdog ended it.
            PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        });
        // 0x0010 + 0x10 is 0x0020, the nearest command that still differs from the About command
        // once the low four bits are masked off.
        SendMessageA(calculator, WM_SYSCOMMAND, IDM_ABOUTBOX + 0x10, 0);
        EXPECT_EQ(opened, 0) << "dialogs opened by command 0x0020";
        EXPECT_TRUE(IsWindowVisible(calculator));
    });
    EXPECT_EQ(end, ENDED_BY_SESSION) << "the window stayed open";
}

// Escape, the Close button, the system menu's Close and the close box (whose
// click ends as WM_CLOSE) all end the window through IDCANCEL, opening nothing.
TEST(CalculatorSystemMenu, EveryWayOutEndsTheWindowWithCancel) {
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in the table.
    const struct {
        const char* name;
        void (*close)(HWND calculator);
    } ways[] = {
        {"Escape", [](HWND calculator) { PressKey(calculator, VK_ESCAPE); }},
        {"Close button", [](HWND calculator) { Click(calculator, IDCANCEL); }},
        {"system menu's Close",
         [](HWND calculator) { SendMessageA(calculator, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"close box", [](HWND calculator) { SendMessageA(calculator, WM_CLOSE, 0, 0); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        int opened = 0;
        HWND window = nullptr;
        // Each way out destroys its window, so each gets a run of its own. The result tells who
        // ended it: IDCANCEL for the way under test, IDOK if the window outlived the body and the
        // session had to end it.
        const INT_PTR end = RunCalculator([&](HWND calculator) {
            window = calculator;
            DialogWatcher watcher(calculator, [&](HWND box) {
                ++opened;
                PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
            });
            way.close(calculator);
        });
        EXPECT_EQ(end, IDCANCEL);
        EXPECT_EQ(opened, 0) << "dialogs opened on the way out";
        EXPECT_FALSE(IsWindow(window)) << "the window is gone";
    }
}

}  // namespace
}  // namespace apptest
