/*
 * Drives the stake form through an in-memory view: tests type into boxes, choose a mode, press
 * calculate or reset, then compare the logged writes and messages and the form's stored sheet.
 * Writes are compared as ordered pairs of box and text, so a right text in the wrong place in the
 * sequence fails. The view must be attached to the form before the form is initialised, and the
 * logs are cleared after set-up steps so that each check sees only the action under test.
 */
#include "stakecalc/stake_form.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "memory_form_view.h"

namespace stakecalc {
namespace {

using Writes = std::vector<std::pair<BoxId, std::string>>;

// The order in which the form writes the results, spelled out here rather
// than taken from the form's own list.
constexpr auto RESULT_ORDER =
    JoinBoxes(OUTLAY_BOXES, RETURN_BOXES, PROFIT_BOXES, std::array<BoxId, 1>{IDC_TOTAL_OUTLAY});

class StakeFormTest : public ::testing::Test {
protected:
    StakeFormTest() { view.Attach(form); }

    // The start texts are written for real and then dropped from the log; without that, checks for
    // an empty log would fail.
    void SetUp() override {
        form.Initialize();
        view.ClearLogs();
    }

    // Fills rows from the first down and leaves rows past the end of the list as they were, so a
    // shorter book typed over a longer one must blank the rest with "0.0". The list may hold at
    // most one dividend per runner.
    void TypeSheet(const std::vector<std::string>& dividends, const std::string& amount) {
        for (std::size_t row = 0; row < dividends.size(); ++row) {
            view.Type(DIVIDEND_BOXES[row], dividends[row]);
        }
        view.Type(IDC_AMOUNT, amount);
        view.ClearLogs();
    }

    std::vector<std::string> ResultTexts() {
        std::vector<std::string> texts;
        for (BoxId box : RESULT_ORDER) texts.push_back(view.GetBoxText(box));
        return texts;
    }

    // The view is declared first because the form is constructed with it.
    MemoryFormView view;
    StakeForm form{view};
};

// Pairs texts with boxes by position, so `texts` needs an entry for each result box: outlays,
// returns, profits, then the total.
Writes ResultWrites(const std::vector<std::string>& texts) {
    Writes writes;
    for (std::size_t i = 0; i < RESULT_ORDER.size(); ++i) {
        writes.emplace_back(RESULT_ORDER[i], texts[i]);
    }
    return writes;
}

const std::vector<std::string> ALL_ZERO(16, "$0");

Writes TabWrites() {
    Writes writes;
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        writes.emplace_back(TAB_BOXES[row], std::to_string(row + 1));
    }
    return writes;
}

Writes DividendWrites() {
    Writes writes;
    for (BoxId box : DIVIDEND_BOXES) writes.emplace_back(box, "0.0");
    return writes;
}

// Joins the groups in the order given, which makes the order between groups part of the comparison
// as well.
Writes Concat(std::initializer_list<Writes> parts) {
    Writes all;
    for (const Writes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Builds its own view and form because the fixture has already cleared the start-up log. The sheet
// is checked too: the stored values must agree with the texts just written.
TEST(StakeFormStartUp, WritesTheStartTextsInOrderAndCapturesThem) {
    MemoryFormView view;
    StakeForm form{view};
    view.Attach(form);
    form.Initialize();

    EXPECT_EQ(view.Writes(), Concat({ResultWrites(ALL_ZERO), DividendWrites(),
                                     Writes{{IDC_AMOUNT, "100"}}, TabWrites()}));
    const RunnerSheet sheet = form.Sheet();
    EXPECT_EQ(sheet.dividend, (std::array<float, RUNNER_COUNT>{}));
    EXPECT_EQ(sheet.amount, 100);
    EXPECT_EQ(sheet.mode, StakeMode::Bet);
    EXPECT_TRUE(view.Messages().empty());
}

TEST_F(StakeFormTest, CapturesEveryWriteIntoAnInputBox) {
    const struct {
        BoxId box;
        const char* text;
        float dividend;  // of the row of that box, when it is a dividend box
        std::int32_t amount;
    } cases[] = {
        {IDC_DIV1, "2.5abc", 2.5f, 100}, {IDC_DIV3, " 3", 3.0f, 100}, {IDC_DIV5, "1e1", 10.0f, 100},
        {IDC_DIV2, "", 0.0f, 100},       {IDC_AMOUNT, "12.9", 0, 12}, {IDC_AMOUNT, "-40", 0, -40},
        {IDC_AMOUNT, "$100", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        view.Type(c.box, c.text);
        const RunnerSheet sheet = form.Sheet();
        // An amount case checks only the amount; a dividend case checks only the row whose box was
        // typed into. Earlier cases stay in the form, as all share one fixture.
        if (c.box == IDC_AMOUNT) {
            EXPECT_EQ(sheet.amount, c.amount);
            continue;
        }
        for (int row = 0; row < RUNNER_COUNT; ++row) {
            if (DIVIDEND_BOXES[row] == c.box) {
                EXPECT_EQ(sheet.dividend[row], c.dividend);
            }
        }
    }
}

TEST_F(StakeFormTest, TypingIntoATabOrResultBoxChangesNoStoredValue) {
    TypeSheet({"2.5", "4.0", "6.0"}, "100");
    const RunnerSheet before = form.Sheet();
    for (BoxId box : {IDC_TAB1, IDC_TAB5, IDC_OUTLAY1, IDC_TOTAL_OUTLAY}) view.Type(box, "77");
    const RunnerSheet after = form.Sheet();
    EXPECT_EQ(after.dividend, before.dividend);
    EXPECT_EQ(after.amount, before.amount);
    EXPECT_EQ(after.mode, before.mode);
}

// The texts can be checked by hand. In Bet mode the outlays 49 + 30 + 20 give the total $99; row 1
// returns 49 * 2.5 = 122.5, shown as $122, and its profit is 122 - 99 = $23. Rows without a
// dividend show $0.
TEST_F(StakeFormTest, CalculateWritesTheSixteenMoneyTextsInOrderForEveryMode) {
    const struct {
        StakeMode mode;
        std::vector<std::string> texts;
    } cases[] = {
        {StakeMode::Bet,
         {"$49", "$30", "$20", "$0", "$0", "$122", "$120", "$120", "$0", "$0", "$23", "$21", "$21",
          "$0", "$0", "$99"}},
        {StakeMode::Return,
         {"$40", "$25", "$16", "$0", "$0", "$100", "$100", "$96", "$0", "$0", "$19", "$19", "$15",
          "$0", "$0", "$81"}},
        {StakeMode::Profit,
         {"$211", "$131", "$87", "$0", "$0", "$527", "$524", "$522", "$0", "$0", "$98", "$95",
          "$93", "$0", "$0", "$429"}},
    };
    TypeSheet({"2.5", "4.0", "6.0"}, "100");
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        form.SelectMode(c.mode);
        EXPECT_TRUE(view.Writes().empty()) << "choosing a mode writes nothing";
        // Pressed twice with no change in between, it writes the same texts twice.
        form.Calculate();
        form.Calculate();
        EXPECT_EQ(view.Writes(), Concat({ResultWrites(c.texts), ResultWrites(c.texts)}));
        EXPECT_TRUE(view.Messages().empty());
        // Needed before the next mode, whose first check expects an empty write log.
        view.ClearLogs();
    }
}

// A return of 2468 at dividend 2.0 needs an outlay of 1234, the shortest length at which a
// thousands separator could appear.
TEST_F(StakeFormTest, MoneyTextHasNoSeparator) {
    TypeSheet({"2.0"}, "2468");
    form.SelectMode(StakeMode::Return);
    form.Calculate();
    EXPECT_EQ(view.GetBoxText(IDC_OUTLAY1), "$1234");
}

TEST_F(StakeFormTest, FailedCalculateShowsTheMessageOnceAndKeepsEarlierResults) {
    TypeSheet({"2.5", "4.0", "6.0"}, "100");
    form.Calculate();
    const std::vector<std::string> earlier = ResultTexts();
    view.ClearLogs();

    // Each row fails for its own reason: 1/2 + 1/2 is exactly 1, leaving no margin; the amount is
    // zero or below; or 1e39 exceeds the float range and is read as infinity. The "0.0" entries
    // clear the 6.0 left in row 3.
    const struct {
        const char* name;
        std::vector<std::string> dividends;
        const char* amount;
    } failing[] = {
        {"even book", {"2.0", "2.0", "0.0"}, "100"},
        {"zero amount", {"2.5", "4.0", "6.0"}, "0"},
        {"negative amount", {"2.5", "4.0", "6.0"}, "-100"},
        {"infinite dividend", {"1e39", "2.0", "0.0"}, "100"},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        for (StakeMode mode : {StakeMode::Bet, StakeMode::Return, StakeMode::Profit}) {
            TypeSheet(c.dividends, c.amount);
            form.SelectMode(mode);
            // Taken after typing and choosing the mode, so a difference later can only come from
            // the failed calculation.
            const RunnerSheet before = form.Sheet();
            form.Calculate();
            EXPECT_EQ(view.Messages(),
                      std::vector<std::string>{"Could not obtain a profit with the amount you "
                                               "gave.\nPlease Try Again!"});
            EXPECT_TRUE(view.Writes().empty());
            EXPECT_EQ(ResultTexts(), earlier);
            EXPECT_EQ(form.Sheet().dividend, before.dividend);
            EXPECT_EQ(form.Sheet().amount, before.amount);
            view.ClearLogs();
        }
    }
}

// Amount 250 and Profit mode both differ from the start values, so the test can tell the amount
// being restored from the mode being kept.
TEST_F(StakeFormTest, ResetWritesInItsOrderAndKeepsTheMode) {
    TypeSheet({"2.5", "4.0", "6.0"}, "250");
    form.SelectMode(StakeMode::Profit);
    form.Calculate();
    view.ClearLogs();

    form.Reset();

    // Not the start-up order: here the tabs come right after the results and the dividends last.
    EXPECT_EQ(view.Writes(), Concat({ResultWrites(ALL_ZERO), TabWrites(),
                                     Writes{{IDC_AMOUNT, "100"}}, DividendWrites()}));
    const RunnerSheet sheet = form.Sheet();
    EXPECT_EQ(sheet.mode, StakeMode::Profit);
    EXPECT_EQ(sheet.amount, 100);
    EXPECT_EQ(sheet.dividend, (std::array<float, RUNNER_COUNT>{}));
}

}  // namespace
}  // namespace stakecalc
