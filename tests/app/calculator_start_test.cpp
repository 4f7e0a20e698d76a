// The window as it opens.
#include <gtest/gtest.h>

#include "calculator_session.h"
#include "stakecalc/control_ids.h"

namespace apptest {
namespace {

TEST(CalculatorStart, BoxesHoldTheStartTextsAndNoModeIsMarked) {
    RunCalculator([](HWND calculator) {
        EXPECT_EQ(WindowText(calculator), CALCULATOR_TITLE);
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(ItemText(calculator, TAB_BOXES[row]), std::to_string(row + 1))
                << IdName(TAB_BOXES[row]);
            EXPECT_EQ(ItemText(calculator, DIVIDEND_BOXES[row]), "0.0")
                << IdName(DIVIDEND_BOXES[row]);
        }
        EXPECT_EQ(ItemText(calculator, IDC_AMOUNT), "100");
        for (int id : RESULT_BOXES) EXPECT_EQ(ItemText(calculator, id), "$0") << IdName(id);
        for (int id : {IDC_MODE_BET, IDC_MODE_RETURN, IDC_MODE_PROFIT}) {
            EXPECT_EQ(SendDlgItemMessageA(calculator, id, BM_GETCHECK, 0, 0), BST_UNCHECKED)
                << IdName(id);
        }
    });
}

TEST(CalculatorStart, FocusIsOnTheFirstTabBoxAndCalculateIsTheDefault) {
    RunCalculator([](HWND calculator) {
        // Ids are compared through IdName, so that a failure prints IDC_ names and not bare
        // numbers.
        EXPECT_EQ(IdName(FocusedId(calculator)), IdName(IDC_TAB1));
        // DM_GETDEFID packs two answers into one result: the high word is DC_HASDEFID when the
        // dialog has a default button, and only then is the low word that button's id.
        const LRESULT defId = SendMessageA(calculator, DM_GETDEFID, 0, 0);
        EXPECT_EQ(HIWORD(defId), DC_HASDEFID);
        EXPECT_EQ(IdName(LOWORD(defId)), IdName(IDC_CALCULATE));
    });
}

TEST(CalculatorStart, BigAndSmallIconAreTheApplicationIcon) {
    RunCalculator([](HWND calculator) {
        const auto big = SendMessageA(calculator, WM_GETICON, ICON_BIG, 0);
        const auto small = SendMessageA(calculator, WM_GETICON, ICON_SMALL, 0);
        // LoadIconA hands out a shared icon, so loading the same resource again gives the same
        // handle, and comparing handles is enough to tell which icon the window uses.
        const auto expected = reinterpret_cast<LRESULT>(
            LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME)));
        // WM_GETICON answers 0 for a window without an icon, so a failed load would match that and
        // let the next checks pass.
        EXPECT_NE(expected, 0);
        EXPECT_EQ(big, expected);
        EXPECT_EQ(small, expected);
        EXPECT_EQ(SendMessageA(calculator, WM_QUERYDRAGICON, 0, 0), expected);
    });
}

}  // namespace
}  // namespace apptest
