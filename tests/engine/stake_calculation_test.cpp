#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "stakecalc/detail/stakes_internal.h"
#include "stakecalc/stakes.h"

namespace stakecalc {
namespace {

using Row5 = std::array<std::int32_t, RUNNER_COUNT>;
using Dividends = std::array<float, RUNNER_COUNT>;

constexpr std::int32_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t INT_MIN32 = std::numeric_limits<std::int32_t>::min();
const float INF = std::numeric_limits<float>::infinity();

struct SheetCase {
    const char* name;
    Dividends dividend;
    std::int32_t amount;
    StakeMode mode;
    bool succeeded;
    Row5 outlay;
    Row5 returns;
    Row5 profit;
    std::int32_t totalOutlay;
};

std::ostream& operator<<(std::ostream& out, const SheetCase& c) { return out << c.name; }

std::string Describe(const StakeResult& r) {
    std::string text = r.succeeded ? "success" : "failure";
    for (const auto* figures : {&r.outlay, &r.returns, &r.profit}) {
        text += " |";
        for (std::int32_t figure : *figures) text += " " + std::to_string(figure);
    }
    return text + " | total " + std::to_string(r.totalOutlay);
}

constexpr StakeMode BET = StakeMode::Bet;
constexpr StakeMode RET = StakeMode::Return;
constexpr StakeMode PRO = StakeMode::Profit;
constexpr bool OK = true;
constexpr bool FAIL = false;

// Each sheet through the window's calculation and through the plain scans; a
// failure's figures mean nothing, so only its outcome is compared.
class SheetTable : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetTable, GivesTheFiguresToTheDollar) {
    const SheetCase& c = GetParam();
    const RunnerSheet sheet{c.dividend, c.amount, c.mode};
    for (const StakeResult& result : {CalculateStakes(sheet), CalculateStakesByScan(sheet)}) {
        ASSERT_EQ(result.succeeded, c.succeeded) << Describe(result);
        if (!c.succeeded) continue;
        EXPECT_EQ(result.outlay, c.outlay) << Describe(result);
        EXPECT_EQ(result.returns, c.returns) << Describe(result);
        EXPECT_EQ(result.profit, c.profit) << Describe(result);
        EXPECT_EQ(result.totalOutlay, c.totalOutlay) << Describe(result);
    }
}

const SheetCase RETURN_CASES[] = {
    {"three_runners",
     {2.5f, 4.0f, 6.0f, 0, 0},
     100,
     RET,
     OK,
     {40, 25, 16},
     {100, 100, 96},
     {19, 19, 15},
     81},
    {"two_runners", {3.0f, 5.0f, 0, 0, 0}, 100, RET, OK, {33, 20}, {99, 100}, {46, 47}, 53},
    {"lone_even_money", {2.0f, 0, 0, 0, 0}, 100, RET, OK, {50}, {100}, {50}, 50},
    {"float_below_2_3_returns_22", {2.3f, 0, 0, 0, 0}, 23, RET, OK, {10}, {22}, {12}, 10},
    {"rows_apart",
     {2.5f, 0, 4.0f, -3.0f, 6.0f},
     100,
     RET,
     OK,
     {40, 0, 25, 0, 16},
     {100, 0, 100, 0, 96},
     {19, 0, 19, 0, 15},
     81},
    {"even_book", {2.0f, 2.0f, 0, 0, 0}, 100, RET, FAIL, {}, {}, {}, 0},
    {"over_round_book", {1.5f, 1.5f, 0, 0, 0}, 100, RET, FAIL, {}, {}, {}, 0},
    {"dividend_below_one", {0.5f, 0, 0, 0, 0}, 100, RET, FAIL, {}, {}, {}, 0},
    {"zero_amount", {2.5f, 4.0f, 6.0f, 0, 0}, 0, RET, FAIL, {}, {}, {}, 0},
    {"dividend_above_amount", {10000.0f, 0, 0, 0, 0}, 100, RET, FAIL, {}, {}, {}, 0},
    {"no_runner", {0, 0, 0, 0, 0}, 100, RET, OK, {}, {}, {}, 0},
    {"negative_amount_loses", {2.5f, 4.0f, 6.0f, 0, 0}, -100, RET, FAIL, {}, {}, {}, 0},
    // Negative stakes would "profit" here; a stake cannot be negative.
    {"negative_amount_never_stakes", {1.5f, 1.5f, 0, 0, 0}, -100, RET, FAIL, {}, {}, {}, 0},
};
INSTANTIATE_TEST_SUITE_P(ReturnMode, SheetTable, ::testing::ValuesIn(RETURN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

const SheetCase BET_CASES[] = {
    {"three_runners",
     {2.5f, 4.0f, 6.0f, 0, 0},
     100,
     BET,
     OK,
     {49, 30, 20},
     {122, 120, 120},
     {23, 21, 21},
     99},
    {"total_equal_to_amount",
     {3.0f, 5.0f, 0, 0, 0},
     100,
     BET,
     OK,
     {63, 37},
     {189, 185},
     {89, 85},
     100},
    {"lone_runner", {2.0f, 0, 0, 0, 0}, 100, BET, OK, {100}, {200}, {100}, 100},
    {"lone_runner_one_dollar", {2.0f, 0, 0, 0, 0}, 1, BET, OK, {1}, {2}, {1}, 1},
    {"normalised_1_6_held_as_float",
     {2.5f, 4.0f, 0, 0, 0},
     13,
     BET,
     OK,
     {8, 4},
     {20, 16},
     {8, 4},
     12},
    {"small_amount", {3.0f, 5.0f, 0, 0, 0}, 3, BET, OK, {2, 1}, {6, 5}, {3, 2}, 3},
    {"rows_apart",
     {2.5f, 0, 4.0f, -3.0f, 6.0f},
     100,
     BET,
     OK,
     {49, 0, 30, 0, 20},
     {122, 0, 120, 0, 120},
     {23, 0, 21, 0, 21},
     99},
    {"lowest_stays_at_start_value",
     {10000.0f, 0, 0, 0, 0},
     100,
     BET,
     OK,
     {99},
     {990000},
     {989901},
     99},
    {"no_runner", {0, 0, 0, 0, 0}, 100, BET, OK, {}, {}, {}, 0},
    {"even_book", {2.0f, 2.0f, 0, 0, 0}, 100, BET, FAIL, {}, {}, {}, 0},
    {"over_round_book", {1.5f, 1.5f, 0, 0, 0}, 100, BET, FAIL, {}, {}, {}, 0},
    {"second_stake_truncates_to_zero", {3.0f, 5.0f, 0, 0, 0}, 2, BET, FAIL, {}, {}, {}, 0},
    {"amount_too_small_for_spread", {2.5f, 4.0f, 6.0f, 0, 0}, 5, BET, FAIL, {}, {}, {}, 0},
    // Nothing staked is no profit, and -81 beside stakes of 0 is no total.
    {"zero_amount", {2.5f, 4.0f, 6.0f, 0, 0}, 0, BET, FAIL, {}, {}, {}, 0},
    {"negative_amount", {2.5f, 4.0f, 6.0f, 0, 0}, -100, BET, FAIL, {}, {}, {}, 0},
};
INSTANTIATE_TEST_SUITE_P(BetMode, SheetTable, ::testing::ValuesIn(BET_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

const SheetCase PROFIT_CASES[] = {
    {"three_runners",
     {2.5f, 4.0f, 6.0f, 0, 0},
     100,
     PRO,
     OK,
     {211, 131, 87},
     {527, 524, 522},
     {98, 95, 93},
     429},
    {"two_runners", {3.0f, 5.0f, 0, 0, 0}, 100, PRO, OK, {70, 42}, {210, 210}, {98, 98}, 112},
    {"lone_runner", {2.0f, 0, 0, 0, 0}, 100, PRO, OK, {98}, {196}, {98}, 98},
    {"three_at_ten",
     {10.0f, 10.0f, 10.0f, 0, 0},
     100,
     PRO,
     OK,
     {14, 14, 14},
     {140, 140, 140},
     {98, 98, 98},
     42},
    {"float_below_3_3", {3.3f, 4.4f, 0, 0, 0}, 50, PRO, OK, {31, 23}, {102, 101}, {48, 47}, 54},
    {"lone_runner_amount_2", {2.0f, 0, 0, 0, 0}, 2, PRO, OK, {1}, {2}, {1}, 1},
    {"lone_runner_amount_3", {2.0f, 0, 0, 0, 0}, 3, PRO, OK, {1}, {2}, {1}, 1},
    {"lone_runner_amount_4", {2.0f, 0, 0, 0, 0}, 4, PRO, OK, {2}, {4}, {2}, 2},
    {"lead_stake_zero_shows_no_profit", {2.0f, 0, 0, 0, 0}, 1, PRO, FAIL, {}, {}, {}, 0},
    {"no_runner", {0, 0, 0, 0, 0}, 100, PRO, OK, {}, {}, {}, 0},
    {"window_jumped_over", {10.0f, 10.0f, 10.0f, 0, 0}, 101, PRO, FAIL, {}, {}, {}, 0},
    {"even_book", {2.0f, 2.0f, 0, 0, 0}, 100, PRO, FAIL, {}, {}, {}, 0},
    {"zero_amount", {2.5f, 4.0f, 6.0f, 0, 0}, 0, PRO, FAIL, {}, {}, {}, 0},
    {"start_above_bound", {2.5f, 4.0f, 6.0f, 0, 0}, -100, PRO, FAIL, {}, {}, {}, 0},
};
INSTANTIATE_TEST_SUITE_P(ProfitMode, SheetTable, ::testing::ValuesIn(PROFIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Sheets that once wrapped, overflowed or fed an infinity to an integer
// conversion: every one must end, and fail where no figure can be shown.
const SheetCase LIMIT_CASES[] = {
    {"return_largest_amount",
     {2.0f, 0, 0, 0, 0},
     INT_MAX32,
     RET,
     OK,
     {1073741823},
     {2147483646},
     {1073741823},
     1073741823},
    {"bet_return_of_largest_amount_beyond_32_bits",
     {2.0f, 0, 0, 0, 0},
     INT_MAX32,
     BET,
     FAIL,
     {},
     {},
     {},
     0},
    {"bet_return_of_largest_32_bit_value",
     {1.5f, 0, 0, 0, 0},
     1431655765,
     BET,
     OK,
     {1431655765},
     {INT_MAX32},
     {715827882},
     1431655765},
    {"bet_return_one_past_32_bits", {1.5f, 0, 0, 0, 0}, 1431655766, BET, FAIL, {}, {}, {}, 0},
    {"return_stake_beyond_32_bits", {0.25f, 0, 0, 0, 0}, INT_MAX32, RET, FAIL, {}, {}, {}, 0},
    {"return_total_beyond_32_bits", {1.5f, 1.5f, 1.5f, 0, 0}, INT_MAX32, RET, FAIL, {}, {}, {}, 0},
    {"bet_return_beyond_32_bits", {1000.0f, 0, 0, 0, 0}, INT_MAX32, BET, FAIL, {}, {}, {}, 0},
    {"profit_lead_stake_beyond_32_bits", {0.5f, 0, 0, 0, 0}, INT_MAX32, PRO, FAIL, {}, {}, {}, 0},
    {"return_smallest_amount", {2.0f, 0, 0, 0, 0}, INT_MIN32, RET, FAIL, {}, {}, {}, 0},
    {"bet_smallest_amount", {2.0f, 0, 0, 0, 0}, INT_MIN32, BET, FAIL, {}, {}, {}, 0},
    {"profit_smallest_amount", {2.0f, 0, 0, 0, 0}, INT_MIN32, PRO, FAIL, {}, {}, {}, 0},
    {"no_runner_smallest_amount", {0, 0, 0, 0, 0}, INT_MIN32, PRO, OK, {}, {}, {}, 0},
    {"return_infinite_dividend", {INF, 2.0f, 0, 0, 0}, 100, RET, FAIL, {}, {}, {}, 0},
    {"bet_infinite_dividend", {2.0f, INF, 0, 0, 0}, 100, BET, FAIL, {}, {}, {}, 0},
    {"profit_infinite_dividend", {INF, 0, 0, 0, 0}, 100, PRO, FAIL, {}, {}, {}, 0},
    {"negative_infinity_takes_no_part",
     {-INF, 2.0f, 0, 0, 0},
     100,
     RET,
     OK,
     {0, 50},
     {0, 100},
     {0, 50},
     50},
    {"not_a_number_takes_no_part",
     {std::nanf(""), 2.0f, 0, 0, 0},
     100,
     BET,
     OK,
     {0, 100},
     {0, 200},
     {0, 100},
     100},
    {"tiny_dividend", {1e-45f, 0, 0, 0, 0}, 100, RET, FAIL, {}, {}, {}, 0},
    // Both stakes saturate at 2^62; their sum must not wrap.
    {"return_two_saturated_stakes", {1e-30f, 1e-30f, 0, 0, 0}, INT_MAX32, RET, FAIL, {}, {}, {}, 0},
    // The running double sum of the stakes rounds up past 1431655891 here; the
    // total shown is the column's sum and the profits come from it.
    {"return_total_is_the_sum_of_the_outlays",
     {1.5f, 16777216.0f, 0, 0, 0},
     2147483646,
     RET,
     OK,
     {1431655764, 127},
     {2147483646, 2130706432},
     {715827755, 699050541},
     1431655891},
    // Profit's step total rounds past here too: its running sum, 536871071,
    // decides the lead stake (the plain scan's, checked once: it takes
    // seconds); the total shown is the outlays' sum.
    {"profit_total_is_the_sum_of_the_outlays",
     {3.0f, 50331660.0f, 0, 0, 0},
     1073742048,
     PRO,
     OK,
     {536871039, 31},
     {1610613117, 1560281460},
     {1073742047, 1023410390},
     536871070},
};
INSTANTIATE_TEST_SUITE_P(Limits, SheetTable, ::testing::ValuesIn(LIMIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Limits, LargestAmountWithOneRunnerAtTwoInProfitModeEnds) {
    // The window [amount - 3, amount + 3] lies past every 32-bit lead stake whose
    // nominal profit is the lead stake itself, so the search must end at the
    // largest 32-bit lead stake and fail.
    const RunnerSheet sheet{{2.0f, 0, 0, 0, 0}, INT_MAX32, PRO};
    const StakeResult result = CalculateStakes(sheet);
    EXPECT_FALSE(result.succeeded) << Describe(result);
}

TEST(Limits, DividendSumBeyondTheFloatRangeEnds) {
    const RunnerSheet sheet{{3e38f, 3e38f, 0, 0, 0}, 100, PRO};
    EXPECT_FALSE(CalculateStakes(sheet).succeeded);
}

// Return sheets near 2^31 whose running double sum of stakes rounds past a
// whole dollar (a large power of two's quotient sits just under an integer):
// the total must still be the sum of the outlays shown.
TEST(Totals, AreTheSumOfTheOutlaysWhereTheRunningSumRoundsPast) {
    int roundedPast = 0;
    for (const float large : {8388608.0f, 16777216.0f, 33554432.0f}) {
        for (std::int32_t amount = INT_MAX32; amount > INT_MAX32 - 4096; --amount) {
            const RunnerSheet sheet{{1.5f, large, 0, 0, 0}, amount, RET};
            const StakeResult result = CalculateStakes(sheet);
            if (!result.succeeded) continue;
            std::int64_t sum = 0;
            for (std::int32_t outlay : result.outlay) sum += outlay;
            if (PrepareStakeBasis(sheet).baseTotal != sum) ++roundedPast;
            ASSERT_EQ(result.totalOutlay, sum) << amount << " " << Describe(result);
            for (int row = 0; row < RUNNER_COUNT; ++row) {
                if (result.outlay[row] == 0) continue;
                ASSERT_EQ(result.profit[row], std::int64_t{result.returns[row]} - sum)
                    << amount << " " << Describe(result);
            }
        }
    }
    EXPECT_GT(roundedPast, 0) << "the fixture no longer reaches a running sum that rounds past";
}

// Profit sheets whose running sum rounds past at the chosen lead stake, found
// by construction: the lead row stakes L, so the sum holds L in [2^29, 2^30)
// (half its spacing there is 2^-24) when a row of normalised dividend n in
// (2^24, 2^25) adds fl(L / n), whose fraction 1 - 1/n is within that half for
// L = -1 mod n: the sum rounds up to the next dollar. With the lead dividend
// 3 the nominal profit there is one above the lead stake before it, so an
// amount three above that one makes L the first lead stake in the window.
// Bet mode has no such sheet: its step total is a sum of whole stakes.
TEST(Totals, ProfitSheetsWhereTheRunningSumRoundsPast) {
    for (std::int64_t n = (std::int64_t{1} << 24) + 4; n < (std::int64_t{1} << 24) + 4 * 64;
         n += 4) {
        const std::int64_t lead = (std::int64_t{1} << 29) / n * n + n - 1;
        const std::int64_t nominalBefore = 2 * (lead - 1) - (lead - 1) / n;
        const RunnerSheet sheet{{3.0f, static_cast<float>(3 * n), 0, 0, 0},
                                static_cast<std::int32_t>(nominalBefore + 3),
                                PRO};
        // The step total as the scan adds it up.
        const double quotient = static_cast<double>(lead) / static_cast<double>(n);
        const auto stepTotal = static_cast<std::int64_t>(quotient + static_cast<double>(lead));
        const std::int64_t sum = lead + lead / n;
        ASSERT_EQ(stepTotal, sum + 1) << n;
        const StakeResult result = CalculateStakes(sheet);
        ASSERT_TRUE(result.succeeded) << n << " " << Describe(result);
        EXPECT_EQ(result.outlay[0], lead) << n;
        EXPECT_EQ(result.totalOutlay, sum) << n;
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(result.profit[row], std::int64_t{result.returns[row]} - sum) << n;
        }
    }
}

TEST(Rows, EveryModeGivesTheSameFiguresWithRowsApart) {
    const Dividends together{2.5f, 4.0f, 6.0f, 0, 0};
    const Dividends apart{2.5f, 0, 4.0f, -3.0f, 6.0f};
    constexpr int ROW_OF[] = {0, 2, 4};
    for (StakeMode mode : {BET, RET, PRO}) {
        const StakeResult a = CalculateStakes({together, 100, mode});
        const StakeResult b = CalculateStakes({apart, 100, mode});
        ASSERT_EQ(a.succeeded, b.succeeded);
        EXPECT_EQ(a.totalOutlay, b.totalOutlay);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a.outlay[i], b.outlay[ROW_OF[i]]);
            EXPECT_EQ(a.returns[i], b.returns[ROW_OF[i]]);
            EXPECT_EQ(a.profit[i], b.profit[ROW_OF[i]]);
        }
        for (int row : {1, 3}) {
            EXPECT_EQ(b.outlay[row], 0);
            EXPECT_EQ(b.returns[row], 0);
            EXPECT_EQ(b.profit[row], 0);
        }
    }
}

TEST(Rows, NoRunnerSucceedsWithZeroFiguresForEveryAmountAndMode) {
    for (const Dividends& dividends : {Dividends{}, Dividends{-1, -2, -3, -4, -5}}) {
        for (std::int32_t amount : {100, 0, -5}) {
            for (StakeMode mode : {BET, RET, PRO}) {
                const StakeResult result = CalculateStakes({dividends, amount, mode});
                EXPECT_TRUE(result.succeeded);
                EXPECT_EQ(Describe(result), Describe(StakeResult{})) << "amount " << amount;
            }
        }
    }
}

TEST(Rows, ModeOutsideTheThreeFails) {
    const StakeResult result =
        CalculateStakes({{2.0f, 0, 0, 0, 0}, 100, static_cast<StakeMode>(7)});
    EXPECT_FALSE(result.succeeded);
}

struct BasisCase {
    std::int32_t amount;
    std::int32_t baseTotal;
};

TEST(Preparation, AddsTruncatedStakesAndSumsDividends) {
    for (const BasisCase& c : {BasisCase{100, 81}, BasisCase{-100, -81}, BasisCase{0, 0}}) {
        const StakeBasis basis = PrepareStakeBasis({{2.5f, 4.0f, 6.0f, 0, 0}, c.amount, RET});
        EXPECT_EQ(basis.baseTotal, c.baseTotal) << "amount " << c.amount;
        EXPECT_EQ(basis.dividendSum, 12.5f);
    }
}

TEST(Preparation, LowestAndNormalisedDividendsAreHeldAsFloats) {
    const RunnerSheet sheet{{2.5f, 4.0f, 6.0f, 0, 0}, 100, BET};
    const float lowest = FindLowestDividend(sheet);
    EXPECT_EQ(lowest, 2.5f);
    const auto normalised = NormaliseDividends(sheet, lowest);
    EXPECT_EQ(normalised[0], 1.0f);
    EXPECT_EQ(normalised[1], 1.6f);
    EXPECT_EQ(normalised[2], 2.4f);
    EXPECT_GT(static_cast<double>(normalised[1]), 1.6);
    EXPECT_GT(static_cast<double>(normalised[2]), 2.4);
    EXPECT_EQ(normalised[3], 0.0f);
}

TEST(Preparation, LowestDividendNeverRisesAboveItsStartValue) {
    const RunnerSheet lone{{10000.0f, 0, 0, 0, 0}, 100, BET};
    EXPECT_EQ(FindLowestDividend(lone), 9999.999f);
    EXPECT_EQ(NormaliseDividends(lone, FindLowestDividend(lone))[0], std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(FindLowestDividend({{0, -2.0f, 0, 0, 0}, 100, BET}), 9999.999f);
}

TEST(Truncation, DropsTheFractionTowardZeroAndNeverOverflows) {
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.9, 0},
        {-40.0, -40},
        {-16.5, -16},
        {2147483647.9, INT_MAX32},
        {1e300, INT_MAX32},
        {-2147483648.9, INT_MIN32},
        {-std::numeric_limits<double>::infinity(), INT_MIN32},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace stakecalc
