// Calculate, its failure message and Reset, pressed on the window.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "calculator_session.h"
#include "stakecalc/control_ids.h"

namespace apptest {
namespace {

// figures is the expected text of the result boxes, joined with single spaces in RESULT_BOXES
// order, so one comparison covers a whole mode.
struct ModeCase {
    const char* name;
    int modeButton;
    const char* figures;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ModeCase& param, std::ostream* out) { *out << param.name; }

class CalculatorCalculate : public testing::TestWithParam<ModeCase> {};

TEST_P(CalculatorCalculate, WritesTheSixteenMoneyTextsOfTheMarkedMode) {
    const ModeCase& param = GetParam();
    RunCalculator([&](HWND calculator) {
        EnterExampleSheet(calculator);
        Click(calculator, param.modeButton);
        Click(calculator, IDC_CALCULATE);
        EXPECT_EQ(JoinTexts(ResultTexts(calculator)), param.figures);
        // The inputs and the TAB numbers are not written.
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(ItemText(calculator, TAB_BOXES[row]), std::to_string(row + 1));
            // The example sheet fills rows 0 to 2 and EnterSheet writes "0.0" into the rows beyond
            // its list.
            EXPECT_EQ(ItemText(calculator, DIVIDEND_BOXES[row]),
                      row < 3 ? SHEET_DIVIDENDS[row] : "0.0");
        }
        EXPECT_EQ(ItemText(calculator, IDC_AMOUNT), "100");
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, CalculatorCalculate,
                         testing::Values(ModeCase{"Bet", IDC_MODE_BET, BET_FIGURES},
                                         ModeCase{"Return", IDC_MODE_RETURN, RETURN_FIGURES},
                                         ModeCase{"Profit", IDC_MODE_PROFIT, PROFIT_FIGURES}),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             // The returned text ends the test's name, so it may hold only
                             // letters, digits and underscores and must differ from case to case.
                             return std::string(info.param.name);
                         });

// A plain TEST can share this suite name because the parameterised cases are registered under
// Modes/CalculatorCalculate. No mode button is clicked, so the figures rest on the mode the window
// opens in.
TEST(CalculatorCalculate, UnmarkedStartModeIsBet) {
    RunCalculator([](HWND calculator) {
        EnterExampleSheet(calculator);
        Click(calculator, IDC_CALCULATE);
        EXPECT_EQ(JoinTexts(ResultTexts(calculator)), BET_FIGURES);
    });
}

// Each entry has the form IDC_AMOUNT=100, so when two joined lists differ the failure text names
// the box that changed.
std::vector<std::string> AllTexts(HWND calculator) {
    std::vector<std::string> texts;
    for (int id : EDIT_BOXES) texts.push_back(IdName(id) + "=" + ItemText(calculator, id));
    return texts;
}

TEST(CalculatorFailure, ShowsTheMessageBoxAndLeavesEveryBoxAsItWas) {
    // Filled while the window is open and checked after RunCalculator has returned; the window
    // handle is then only compared as a value.
    std::vector<MessageBoxSeen> boxes;
    HWND window = nullptr;
    RunCalculator([&](HWND calculator) {
        window = calculator;
        EnterExampleSheet(calculator);
        Click(calculator, IDC_MODE_PROFIT);
        Click(calculator, IDC_CALCULATE);
        // Real figures must be on show first, or "left as it was" could not be told from "set back
        // to the start texts". A failed ASSERT leaves only this lambda; the test then stops at the
        // size check below, as no box was seen.
        ASSERT_EQ(JoinTexts(ResultTexts(calculator)), PROFIT_FIGURES);
        // No spread of stakes shows a profit on both runners.
        EnterSheet(calculator, {"1.5", "1.5"}, "100");
        const std::vector<std::string> before = AllTexts(calculator);

        // The watcher has to exist before the click, because the click blocks while the box is
        // open and only this callback answers it. The box is read first, then told to close.
        DialogWatcher watcher(calculator, [&](HWND box) {
            boxes.push_back(ReadMessageBox(box));
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        Click(calculator, IDC_CALCULATE);
        // Click returns only once the box has been answered.
        EXPECT_EQ(watcher.OpenedCount(), 1);
        EXPECT_EQ(JoinTexts(AllTexts(calculator)), JoinTexts(before));
        EXPECT_TRUE(IsWindowEnabled(calculator)) << "the window is enabled again";
    });
    ASSERT_EQ(boxes.size(), 1u);
    const MessageBoxSeen& box = boxes.front();
    EXPECT_EQ(box.caption, "app_tests") << "the executable's name without its extension";
    EXPECT_EQ(box.text, "Could not obtain a profit with the amount you gave.\nPlease Try Again!");
    // Loading a system icon with a null instance gives a shared handle, so comparing handles is
    // enough.
    EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_EXCLAMATION));
    ASSERT_EQ(box.visibleButtons.size(), 1u) << "visible push buttons";
    EXPECT_EQ(box.visibleButtons.front(), IDOK);
    EXPECT_EQ(box.owner, window) << "the box is owned by the window";
    EXPECT_FALSE(box.ownerEnabled) << "the window is disabled while the box is open";
}

TEST(CalculatorFailure, EveryModeFailsOnASheetWithoutAProfit) {
    RunCalculator([](HWND calculator) {
        int shown = 0;
        // One watcher answers the boxes of all three modes, and comparing with before + 1 catches
        // a mode that shows no box as well as one that shows two.
        DialogWatcher watcher(calculator, [&](HWND box) {
            ++shown;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        // An even split of 100 brings back 50 * 1.5 = 75 whichever runner wins. As 1/1.5 + 1/1.5 =
        // 1.33 is more than 1, no other split covers the outlay on both.
        EnterSheet(calculator, {"1.5", "1.5"}, "100");
        for (int mode : {IDC_MODE_BET, IDC_MODE_RETURN, IDC_MODE_PROFIT}) {
            const int before = shown;
            Click(calculator, mode);
            Click(calculator, IDC_CALCULATE);
            EXPECT_EQ(shown, before + 1) << "message boxes after Calculate in " << IdName(mode);
            EXPECT_EQ(JoinTexts(ResultTexts(calculator)), START_FIGURES);
        }
    });
}

TEST(CalculatorReset, RestoresTheStartTextsAndKeepsTheMarkedMode) {
    RunCalculator([](HWND calculator) {
        EnterExampleSheet(calculator);
        // The example sheet leaves this box and the amount at their start texts, so both are
        // changed here; otherwise a Reset that skipped them would pass.
        SetDlgItemTextA(calculator, IDC_TAB2, "17");
        SetDlgItemTextA(calculator, IDC_AMOUNT, "250");
        // Return is not the mode the window starts in, so a Reset that went back to Bet would
        // show.
        Click(calculator, IDC_MODE_RETURN);
        Click(calculator, IDC_CALCULATE);
        ASSERT_NE(JoinTexts(ResultTexts(calculator)), START_FIGURES);

        Click(calculator, IDC_RESET);
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(ItemText(calculator, TAB_BOXES[row]), std::to_string(row + 1));
            EXPECT_EQ(ItemText(calculator, DIVIDEND_BOXES[row]), "0.0");
        }
        EXPECT_EQ(ItemText(calculator, IDC_AMOUNT), "100");
        EXPECT_EQ(JoinTexts(ResultTexts(calculator)), START_FIGURES);
        for (int mode : {IDC_MODE_BET, IDC_MODE_RETURN, IDC_MODE_PROFIT}) {
            EXPECT_EQ(SendDlgItemMessageA(calculator, mode, BM_GETCHECK, 0, 0),
                      mode == IDC_MODE_RETURN ? BST_CHECKED : BST_UNCHECKED)
                << IdName(mode);
        }

        // Still Return: the same sheet again gives the Return figures.
        EnterExampleSheet(calculator);
        Click(calculator, IDC_CALCULATE);
        EXPECT_EQ(JoinTexts(ResultTexts(calculator)), RETURN_FIGURES);
    });
}

}  // namespace
}  // namespace apptest
