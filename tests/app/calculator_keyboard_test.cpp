// The keyboard of the window, as the dialog manager gives it from the
// template: keys built as messages and fed through IsDialogMessage, the way
// the modal loop hands them on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "calculator_session.h"
#include "stakecalc/control_ids.h"

namespace apptest {
namespace {

// Every tab stop in order, from the one after IDC_TAB1 round to IDC_TAB1.
const std::vector<int> TAB_ORDER = {
    IDC_DIV1,   IDC_TAB2,      IDC_DIV2,  IDC_TAB3,     IDC_DIV3,        IDC_TAB4,
    IDC_DIV4,   IDC_TAB5,      IDC_DIV5,  IDC_MODE_BET, IDC_MODE_RETURN, IDC_MODE_PROFIT,
    IDC_AMOUNT, IDC_CALCULATE, IDC_RESET, IDCANCEL,     IDC_TAB1,
};

TEST(CalculatorKeyboard, TabVisitsEveryInputAndButtonInOrderAndComesBack) {
    RunCalculator([](HWND calculator) {
        ASSERT_EQ(IdName(FocusedId(calculator)), IdName(IDC_TAB1));
        for (size_t step = 0; step < TAB_ORDER.size(); ++step) {
            PressKey(calculator, VK_TAB);
            EXPECT_EQ(IdName(FocusedId(calculator)), IdName(TAB_ORDER[step]))
                << "after " << step + 1 << " presses of Tab";
        }
    });
}

TEST(CalculatorKeyboard, ShiftTabGoesTheSameWayBackwards) {
    RunCalculator([](HWND calculator) {
        ASSERT_EQ(IdName(FocusedId(calculator)), IdName(IDC_TAB1));
        const ShiftHeld shift;
        // Backwards from IDC_TAB1: IDCANCEL, IDC_RESET, ... IDC_DIV1, IDC_TAB1.
        for (size_t step = 0; step < TAB_ORDER.size(); ++step) {
            PressKey(calculator, VK_TAB);
            const size_t expected = TAB_ORDER.size() - 2 - step;
            const int expectedId = step + 1 == TAB_ORDER.size() ? IDC_TAB1 : TAB_ORDER[expected];
            EXPECT_EQ(IdName(FocusedId(calculator)), IdName(expectedId))
                << "after " << step + 1 << " presses of Shift+Tab";
        }
    });
}

// Where the focus is when Enter is pressed (after a click on a mode button,
// if one is named), and what Enter then does.
struct EnterCase {
    const char* name;
    int modeClicked;  // 0: none, the mode stays Bet
    int focus;
    enum { Calculates, Resets, Closes } effect;
    const char* figures;  // shown afterwards
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EnterCase& param, std::ostream* out) { *out << param.name; }

class CalculatorEnter : public testing::TestWithParam<EnterCase> {};

TEST_P(CalculatorEnter, PressesTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
    const EnterCase& param = GetParam();
    const INT_PTR end = RunCalculator([&](HWND calculator) {
        EnterExampleSheet(calculator);
        if (param.modeClicked != 0) Click(calculator, param.modeClicked);
        if (param.effect == EnterCase::Resets) {
            // Figures on show, so that the Reset can be seen.
            Click(calculator, IDC_CALCULATE);
            ASSERT_EQ(JoinTexts(ResultTexts(calculator)), BET_FIGURES);
        }
        FocusControl(calculator, param.focus);
        ASSERT_EQ(IdName(FocusedId(calculator)), IdName(param.focus));
        PressKey(calculator, VK_RETURN);
        if (param.effect == EnterCase::Closes) return;
        EXPECT_EQ(JoinTexts(ResultTexts(calculator)), param.figures)
            << "Enter with the focus on " << IdName(param.focus);
        const LRESULT defId = SendMessageA(calculator, DM_GETDEFID, 0, 0);
        EXPECT_EQ(IdName(LOWORD(defId)), IdName(IDC_CALCULATE)) << "the default button";
    });
    EXPECT_EQ(end, param.effect == EnterCase::Closes ? IDCANCEL : ENDED_BY_SESSION);
}

INSTANTIATE_TEST_SUITE_P(
    Focus, CalculatorEnter,
    testing::Values(EnterCase{"TabBox", 0, IDC_TAB3, EnterCase::Calculates, BET_FIGURES},
                    EnterCase{"DividendBox", 0, IDC_DIV2, EnterCase::Calculates, BET_FIGURES},
                    EnterCase{"AmountBox", 0, IDC_AMOUNT, EnterCase::Calculates, BET_FIGURES},
                    EnterCase{"MarkedModeButton", IDC_MODE_PROFIT, IDC_MODE_PROFIT,
                              EnterCase::Calculates, PROFIT_FIGURES},
                    EnterCase{"CalculateButton", IDC_MODE_RETURN, IDC_CALCULATE,
                              EnterCase::Calculates, RETURN_FIGURES},
                    EnterCase{"ResetButton", 0, IDC_RESET, EnterCase::Resets, START_FIGURES},
                    EnterCase{"CloseButton", 0, IDCANCEL, EnterCase::Closes, ""}),
    [](const testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.name); });

TEST(CalculatorKeyboard, AltCCalculatesAndAltRResets) {
    RunCalculator([](HWND calculator) {
        EnterExampleSheet(calculator);
        PressAlt(calculator, 'c');
        EXPECT_EQ(JoinTexts(ResultTexts(calculator)), BET_FIGURES);
        PressAlt(calculator, 'r');
        EXPECT_EQ(JoinTexts(ResultTexts(calculator)), START_FIGURES);
        EXPECT_EQ(ItemText(calculator, IDC_DIV3), "0.0");
    });
}

// Characters typed into a box just reached with Tab, which selects its
// whole text, so an accepted character replaces it.
struct TypingCase {
    const char* name;
    int box;
    const char* typed;
    const char* shown;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TypingCase& param, std::ostream* out) { *out << param.name; }

class CalculatorTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(CalculatorTyping, BoxTakesOnlyWhatItShould) {
    const TypingCase& param = GetParam();
    RunCalculator([&](HWND calculator) {
        FocusControl(calculator, param.box);
        ASSERT_EQ(IdName(FocusedId(calculator)), IdName(param.box));
        TypeText(calculator, param.typed);
        EXPECT_EQ(ItemText(calculator, param.box), param.shown)
            << IdName(param.box) << " after typing \"" << param.typed << "\"";
    });
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CalculatorTyping,
    testing::Values(
        // Digits only: a letter and a decimal point are refused, a digit is not.
        TypingCase{"TabBoxRefusesALetter", IDC_TAB1, "x", "1"},
        TypingCase{"TabBoxRefusesAPoint", IDC_TAB2, ".", "2"},
        TypingCase{"LastTabBoxRefusesBoth", IDC_TAB5, "x.", "5"},
        TypingCase{"TabBoxTakesADigit", IDC_TAB3, "x.7", "7"},
        TypingCase{"DividendBoxTakesALetterAndAPoint", IDC_DIV1, "x.", "x."},
        TypingCase{"DividendBoxTakesADividend", IDC_DIV4, "3.75", "3.75"},
        TypingCase{"AmountBoxTakesALetterAndAPoint", IDC_AMOUNT, "x.", "x."}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST(CalculatorKeyboard, TypedDividendsAndAmountAreWhatEnterCalculates) {
    RunCalculator([](HWND calculator) {
        const int boxes[] = {IDC_DIV1, IDC_DIV2, IDC_DIV3, IDC_AMOUNT};
        const char* typed[] = {"2.5", "4.0", "6.0", "250"};
        for (size_t i = 0; i < std::size(boxes); ++i) {
            FocusControl(calculator, boxes[i]);
            TypeText(calculator, typed[i]);
        }
        PressKey(calculator, VK_RETURN);
        EXPECT_EQ(JoinTexts(ResultTexts(calculator)),
                  "$123 $76 $51 $0 $0 $307 $304 $306 $0 $0 $57 $54 $56 $0 $0 $250");
    });
}

TEST(CalculatorKeyboard, OnlyTheFirstTabBoxStopsTakingDigitsWhenItIsFull) {
    // Twenty digits are wider than any TAB box in any font.
    const std::string digits = "12345678901234567890";
    RunCalculator([&](HWND calculator) {
        for (int id : TAB_BOXES) {
            FocusControl(calculator, id);
            TypeText(calculator, digits);
            const std::string shown = ItemText(calculator, id);
            if (id == IDC_TAB1) {
                EXPECT_LT(shown.size(), digits.size()) << "IDC_TAB1 shows \"" << shown << "\"";
                EXPECT_EQ(shown, digits.substr(0, shown.size())) << "it keeps what fitted";
            } else {
                EXPECT_EQ(shown, digits) << IdName(id) << " scrolls and takes them all";
            }
        }
    });
}

TEST(CalculatorKeyboard, ModeButtonsAreOneExclusiveSet) {
    RunCalculator([](HWND calculator) {
        const int modes[] = {IDC_MODE_PROFIT, IDC_MODE_BET, IDC_MODE_RETURN, IDC_MODE_BET};
        for (int clicked : modes) {
            Click(calculator, clicked);
            for (int mode : {IDC_MODE_BET, IDC_MODE_RETURN, IDC_MODE_PROFIT}) {
                EXPECT_EQ(SendDlgItemMessageA(calculator, mode, BM_GETCHECK, 0, 0),
                          mode == clicked ? BST_CHECKED : BST_UNCHECKED)
                    << IdName(mode) << " after a click on " << IdName(clicked);
            }
        }
    });
}

}  // namespace
}  // namespace apptest
