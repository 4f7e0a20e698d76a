// The helpers that carry the shortcuts' proofs, each against brute force: the
// fraction limits and residue windows of Bet's box, its joint walk, and
// Profit's reciprocal remainder, bracket and box moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bet/fraction_bound.h"
#include "bet/fraction_box.h"
#include "bet/joint_walk.h"
#include "bet/period_shift.h"
#include "bet/relaxation.h"
#include "bet/sum_windows.h"
#include "bet/tied_fractions.h"
#include "bet/window_lattice.h"
#include "profit/exact_rate.h"
#include "profit/fraction_box.h"
#include "profit/window_bracket.h"
#include "sheets.h"
#include "stakecalc/detail/stakes_internal.h"
#include "stakecalc/step_counter.h"
#include "tied_books.h"
#include "worst_books.h"

namespace stakecalc::detail {
namespace {

float RandomFloat(std::mt19937_64& random, double lo, double hi) {
    const double share = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    return static_cast<float>(std::exp(std::log(lo) + share * (std::log(hi) - std::log(lo))));
}

// f = L / n - trunc(fl(L / n)) exactly, as a long double: n = odd * 2^e, so
// L / n = L * 2^-e / odd and the difference is a fraction of whole numbers.
long double StakeFraction(std::int64_t leadStake, double normalised) {
    const OddPower n = SplitOdd(normalised);
    const std::int64_t stake = TruncateWide(static_cast<double>(leadStake) / normalised);
    if (n.exponent <= 0) {
        const __int128 numerator = (static_cast<__int128>(leadStake) << -n.exponent) -
                                   static_cast<__int128>(stake) * n.odd;
        return static_cast<long double>(numerator) / static_cast<long double>(n.odd);
    }
    const __int128 denominator = static_cast<__int128>(n.odd) << n.exponent;
    const __int128 numerator = leadStake - static_cast<__int128>(stake) * denominator;
    return static_cast<long double>(numerator) / static_cast<long double>(denominator);
}

TEST(LimitFraction, HoldsForSampledLeadStakes) {
    std::mt19937_64 random(0x5eed'7101);
    std::vector<double> dividends = {1.0, 1.5,           3.75,  1.0000001192092896,
                                     7.0, 0x1.fffffep30, 0x1p31};
    for (int i = 0; i < 200; ++i) dividends.push_back(RandomFloat(random, 1.0, 1e6));
    for (const double n : dividends) {
        const bet::FractionLimit limit = bet::LimitFraction(n);
        for (int j = 0; j < 2000; ++j) {
            const std::int64_t lead = j < 1000 ? j + 1
                                               : std::uniform_int_distribution<std::int64_t>(
                                                     1, (std::int64_t{1} << 31) - 1)(random);
            const long double f = StakeFraction(lead, n);
            ASSERT_LE(f, 1.0L - limit.gap) << n << " at " << lead;
            ASSERT_GE(f, -static_cast<long double>(limit.below)) << n << " at " << lead;
        }
    }
}

TEST(FitWindow, HoldsEveryResidueWhoseFractionFits) {
    std::mt19937_64 random(0x5eed'7102);
    for (int i = 0; i < 3000; ++i) {
        ResidueWindow window;
        window.denominator = std::uniform_int_distribution<std::int64_t>(2, 3000)(random);
        window.multiplier = 1;
        auto limit = std::uniform_real_distribution<double>(-0.1, 1.1);
        double floor = limit(random);
        double ceiling = limit(random);
        if (floor > ceiling) std::swap(floor, ceiling);
        const bool mayRoundUp = i % 2 == 0;
        const bool fits = bet::FitWindow(window, floor, ceiling, mayRoundUp);
        const long double d = static_cast<long double>(window.denominator);
        for (std::int64_t rho = 0; rho < window.denominator; ++rho) {
            const long double f = static_cast<long double>(rho) / d;
            const bool inside = f >= floor && f <= ceiling;
            // A stake rounds up only with rho the last residue or so (1 - rho / D <= 2^-23).
            const bool roundsUpInside = mayRoundUp && rho == window.denominator - 1 &&
                                        f - 1.0L >= floor && f - 1.0L <= ceiling;
            if (inside || roundsUpInside) {
                ASSERT_TRUE(fits) << floor << " " << ceiling << " " << window.denominator;
                ASSERT_TRUE(window.Holds(rho)) << rho << " / " << window.denominator << " in ["
                                               << floor << ", " << ceiling << "]";
            }
        }
    }
}

// Below 2^12 residues the window holds only the residues its limits allow
// (one either side more was a third of a row of D = 3); from there on one
// more either side covers the roundings.
TEST(FitWindow, SmallDenominatorsHoldOnlyTheResiduesTheLimitsAllow) {
    const struct {
        std::int64_t denominator;
        double floor;
        double ceiling;
        bool fits;
        std::int64_t low;
        std::int64_t high;
    } table[] = {
        {3, 0.26, 0.62, true, 1, 1},
        {3, 1.0 / 3.0, 2.0 / 3.0, true, 1, 2},  // limits a hair below 1/3 and 2/3
        {7, 0.5, 0.5, false, 0, 0},             // 3.5 sevenths: no residue
        {4095, 0.25, 0.75, true, 1024, 3071},
        {4096, 0.25, 0.75, true, 1023, 3073},
    };
    for (const auto& c : table) {
        ResidueWindow window;
        window.denominator = c.denominator;
        window.multiplier = 1;
        const bool fits = bet::FitWindow(window, c.floor, c.ceiling, false);
        EXPECT_EQ(fits, c.fits) << c.denominator << " [" << c.floor << ", " << c.ceiling << "]";
        if (!c.fits) continue;
        EXPECT_EQ(window.low, c.low)
            << c.denominator << " [" << c.floor << ", " << c.ceiling << "]";
        EXPECT_EQ(window.high, c.high)
            << c.denominator << " [" << c.floor << ", " << c.ceiling << "]";
    }
}

// Near-even books of two to four rows with dividends in [1.25, 40], the last
// closing the book 10^-9 to 10^-4 either side of even, over blocks of lead
// stakes from 10^4 to 2 * 10^9: every profiting step found by evaluating each one has its
// fractions in the box, and a box found empty has no profiting step.
struct NearEvenBook {
    LeadRows rows;
    std::int64_t top;  // a lead stake from 10^4 to 2 * 10^9
};

// The sheet's rows, with a block top drawn from 10^4 to 2 * 10^9.
NearEvenBook WithBlockTop(const RunnerSheet& sheet, std::mt19937_64& random) {
    const auto normalised = NormaliseDividends(sheet, FindLowestDividend(sheet));
    const auto top = static_cast<std::int64_t>(
        std::pow(10.0, std::uniform_real_distribution<double>(4.0, 9.3)(random)));
    return NearEvenBook{CollectLeadRows(sheet, normalised), top};
}

// LimitFraction's limits, which the box starts from.
void StartLimits(const LeadRows& rows, std::array<double, RUNNER_COUNT>& floor,
                 std::array<double, RUNNER_COUNT>& ceiling) {
    for (int row = 0; row < rows.count; ++row) {
        const bet::FractionLimit limit = bet::LimitFraction(rows.normalised[row]);
        floor[row] = -limit.below;
        ceiling[row] = 1.0 - limit.gap;
    }
}

// Two to four rows within 10^-4 of even, or none when the first rows leave
// too little room for the last.
std::optional<NearEvenBook> DrawNearEvenBook(std::mt19937_64& random) {
    RunnerSheet sheet;
    const int count = std::uniform_int_distribution<int>(2, 4)(random);
    double reciprocals = 0.0;
    for (int row = 0; row + 1 < count; ++row) {
        sheet.dividend[row] = RandomFloat(random, 1.25, 40.0);
        reciprocals += 1.0 / sheet.dividend[row];
    }
    if (reciprocals > 0.8) return std::nullopt;
    const double share =
        1.0 - reciprocals + std::uniform_real_distribution<double>(-1e-4, 1e-4)(random);
    sheet.dividend[count - 1] = static_cast<float>(1.0 / share);
    return WithBlockTop(sheet, random);
}

TEST(BoxFractions, HoldsEveryProfitingStepOfTheBlock) {
    std::mt19937_64 random(0x5eed'7107);
    int profiting = 0;
    int empty = 0;
    int tightened = 0;
    for (int i = 0; i < 300; ++i) {
        const std::optional<NearEvenBook> book = DrawNearEvenBook(random);
        if (!book) continue;
        const LeadRows& rows = book->rows;
        const std::int64_t top = book->top;
        const std::int64_t bottom = top - 3000;
        std::array<double, RUNNER_COUNT> floor{};
        std::array<double, RUNNER_COUNT> ceiling{};
        StartLimits(rows, floor, ceiling);
        const std::array<double, RUNNER_COUNT> startFloor = floor;
        const std::array<double, RUNNER_COUNT> startCeiling = ceiling;
        const bool some = bet::BoxFractions(
            rows, bet::ShortfallsOver(bet::PerDollarUp(rows), rows.count, bottom, top), floor,
            ceiling);
        empty += some ? 0 : 1;
        tightened += some && (floor != startFloor || ceiling != startCeiling) ? 1 : 0;
        for (std::int64_t lead = bottom; lead <= top; ++lead) {
            const BetStep step = EvaluateBetStep(rows, lead);
            if (step.lowestReturn <= step.total) continue;
            ++profiting;
            ASSERT_TRUE(some) << i << " at " << lead;
            for (int row = 0; row < rows.count; ++row) {
                const long double f = StakeFraction(lead, rows.normalised[row]);
                ASSERT_TRUE(f >= floor[row] && f <= ceiling[row])
                    << i << " row " << row << " at " << lead << ": " << static_cast<double>(f)
                    << " not in [" << floor[row] << ", " << ceiling[row] << "]";
            }
        }
    }
    // The fixture still reaches profiting steps, empty boxes and tight ones.
    EXPECT_GT(profiting, 1000);
    EXPECT_GT(empty, 0);
    EXPECT_GT(tightened, 0);
}

// Books of two to four near-tied rows (one dividend nudged up to 8 units in
// the last place, alike now and then: an exact tie) and a row closing the
// book 10^-9 to 10^-5 either side of even, the family whose fractions move
// together.
std::optional<NearEvenBook> DrawNearTiedBook(std::mt19937_64& random) {
    RunnerSheet sheet;
    const int tied = std::uniform_int_distribution<int>(2, 4)(random);
    const float base = RandomFloat(random, 2.0 * tied, 6.0 * tied);
    double reciprocals = 0.0;
    for (int row = 0; row < tied; ++row) {
        float dividend = base;
        for (int steps = std::uniform_int_distribution<int>(-8, 8)(random); steps != 0;
             steps += steps > 0 ? -1 : 1) {
            dividend = std::nextafter(dividend, steps > 0 ? 1e9f : 0.0f);
        }
        sheet.dividend[row] = dividend;
        reciprocals += 1.0 / dividend;
    }
    const double offset =
        std::pow(10.0, std::uniform_real_distribution<double>(-9.0, -5.0)(random));
    const double share = 1.0 - reciprocals + (random() % 2 == 0 ? offset : -offset);
    if (share <= 0.05) return std::nullopt;
    sheet.dividend[tied] = static_cast<float>(1.0 / share);
    return WithBlockTop(sheet, random);
}

// Even books of small whole and half dividends nudged a few units in the
// last place (the even-small family), where rows tie through multiples:
// alpha_j near c * alpha_p for c up to 4.
std::optional<NearEvenBook> DrawNudgedMultiplesBook(std::mt19937_64& random) {
    differential::SheetSource source(random());
    RunnerSheet sheet;
    const std::array<float, RUNNER_COUNT> book = differential::EvenSmallBook(source);
    for (int row = 0; row < RUNNER_COUNT; ++row) sheet.dividend[row] = book[row];
    return WithBlockTop(sheet, random);
}

// Every profiting step of a block has its fractions within the limits the
// tied rows leave after the box's, and a block they find empty has none. The
// near-tied books reach drifts of thousands at the block's top, the nudged
// multiples partners with c = 2 and 4.
TEST(TiedFractions, HoldEveryProfitingStepOfTheBlock) {
    struct Family {
        const char* name;
        std::optional<NearEvenBook> (*draw)(std::mt19937_64&);
        int blocks;
        std::int64_t length;
        bool allTie;  // else books with one followed row are passed over
    };
    for (const Family& family :
         {Family{"near-tied", DrawNearTiedBook, 400, 3000, true},
          Family{"nudged multiples", DrawNudgedMultiplesBook, 1500, 4000, false}}) {
        SCOPED_TRACE(family.name);
        std::mt19937_64 random(0x5eed'710a);
        int profiting = 0;
        int empty = 0;
        int tightened = 0;
        for (int i = 0; i < family.blocks; ++i) {
            const std::optional<NearEvenBook> book = family.draw(random);
            if (!book) continue;
            const LeadRows& rows = book->rows;
            const bet::TiedFractions tied(rows);
            ASSERT_TRUE(tied.Applies() || !family.allTie) << i;
            if (!tied.Applies()) continue;
            const std::int64_t top = book->top;
            const std::int64_t bottom = std::max<std::int64_t>(1, top - family.length);
            std::array<double, RUNNER_COUNT> floor{};
            std::array<double, RUNNER_COUNT> ceiling{};
            StartLimits(rows, floor, ceiling);
            const bet::BlockShortfalls shortfalls =
                bet::ShortfallsOver(bet::PerDollarUp(rows), rows.count, bottom, top);
            bool some = bet::BoxFractions(rows, shortfalls, floor, ceiling);
            const std::array<double, RUNNER_COUNT> boxFloor = floor;
            const std::array<double, RUNNER_COUNT> boxCeiling = ceiling;
            if (some) {
                bool tiedRows = false;
                some = tied.Tighten(bottom, top, shortfalls, floor, ceiling, tiedRows);
                empty += some ? 0 : 1;
                tightened += some && (floor != boxFloor || ceiling != boxCeiling) ? 1 : 0;
            }
            for (std::int64_t lead = bottom; lead <= top; ++lead) {
                const BetStep step = EvaluateBetStep(rows, lead);
                if (step.lowestReturn <= step.total) continue;
                std::array<long double, RUNNER_COUNT> f{};
                bool inBox = true;
                for (int row = 0; row < rows.count; ++row) {
                    f[row] = StakeFraction(lead, rows.normalised[row]);
                    inBox = inBox && f[row] >= boxFloor[row] && f[row] <= boxCeiling[row];
                }
                // The claim is of the steps inside the box it starts from: the
                // box's start limits are 1 - gap rounded to a double, which a
                // fraction may pass by less than an ulp (its users' slack
                // covers it).
                if (!inBox) continue;
                ++profiting;
                ASSERT_TRUE(some) << i << " at " << lead;
                for (int row = 0; row < rows.count; ++row) {
                    ASSERT_TRUE(f[row] >= floor[row] && f[row] <= ceiling[row])
                        << i << " row " << row << " at " << lead << ": "
                        << static_cast<double>(f[row]) << " not in [" << floor[row] << ", "
                        << ceiling[row] << "]";
                }
            }
        }
        // The fixture still reaches profiting steps, and blocks the box alone
        // leaves open that the tie empties or narrows.
        EXPECT_GT(profiting, 1000);
        EXPECT_GT(empty, 0);
        EXPECT_GT(tightened, 0);
    }
}

// Each sum window holds every lead stake of its block whose fractions lie in
// the box and meet its row's condition, sum over j != r of f_j - (d_r - 1) *
// f_r >= shortfall_r (which BoxFractions shows of every profiting step), in
// short blocks walked through and in blocks of the longest length sampled,
// where the window's drift allowance is widest. The rows are real books'; the
// shortfalls are drawn to leave each row's others a sum 0.05 to 0.45 wide.
TEST(SumWindows, HoldEveryLeadStakeMeetingItsRow) {
    struct Length {
        std::int64_t length;
        int sampled;  // lead stakes tried, 0 for every one
    };
    for (const Length& size : {Length{1500, 0}, Length{std::int64_t{1} << 26, 10000}}) {
        SCOPED_TRACE(size.length);
        std::mt19937_64 random(0x5eed'7130);
        differential::WorstSheetSource source(differential::WorstFamily::BetRowWithoutProfit, 31);
        int fitted = 0;
        int checked = 0;
        int coupledChecked = 0;
        for (int i = 0; i < 400; ++i) {
            const NearEvenBook book = WithBlockTop(source.Next(), random);
            const LeadRows& rows = book.rows;
            const std::int64_t top = book.top;
            const std::int64_t bottom = std::max<std::int64_t>(1, top - size.length + 1);
            std::array<double, RUNNER_COUNT> floor{};
            std::array<double, RUNNER_COUNT> ceiling{};
            StartLimits(rows, floor, ceiling);
            // Every other book a row's own fraction held to a short interval,
            // as a tight box holds a row whose P is negative: the coupled
            // window's bounds then move with its floor.
            if (i % 2 == 1) {
                const int held = static_cast<int>(random() % rows.count);
                const double width = std::uniform_real_distribution<double>(0.01, 0.1)(random);
                floor[held] = std::uniform_real_distribution<double>(0.0, 0.8)(random);
                ceiling[held] = std::min(ceiling[held], floor[held] + width);
            }
            bet::BlockShortfalls shortfalls;
            for (int r = 0; r < rows.count; ++r) {
                double others = 0.0;
                for (int j = 0; j < rows.count; ++j) others += j == r ? 0.0 : ceiling[j];
                shortfalls.binds[r] = i % 3 != 0 || r == 0;
                shortfalls.shortfall[r] =
                    others - std::uniform_real_distribution<double>(0.05, 0.45)(random);
            }
            bet::Windows rowWindows{};
            for (int row = 0; row < rows.count; ++row)
                rowWindows[row] = bet::WindowFraction(rows.normalised[row]);
            const bet::SumWindows sums(rows, rowWindows);
            bet::Windows windows{};
            bet::WindowIds ids{};
            const int count = sums.Fit(bottom, top, shortfalls, floor, ceiling, windows, ids, 0);
            fitted += count;
            std::uniform_int_distribution<std::int64_t> anywhere(bottom, top);
            const std::int64_t tries = size.sampled == 0 ? top - bottom + 1 : size.sampled;
            for (std::int64_t k = 0; k < tries && count > 0; ++k) {
                const std::int64_t lead = size.sampled == 0 ? top - k : anywhere(random);
                std::array<long double, RUNNER_COUNT> f{};
                long double sum = 0.0L;
                bool inBox = true;
                for (int row = 0; row < rows.count; ++row) {
                    f[row] = StakeFraction(lead, rows.normalised[row]);
                    sum += f[row];
                    inBox = inBox && f[row] >= floor[row] && f[row] <= ceiling[row];
                }
                for (int w = 0; w < count && inBox; ++w) {
                    const int r = bet::SumWindowRow(ids[w]);
                    const long double need =
                        shortfalls.shortfall[r] + (rows.dividend[r] - 1.0L) * f[r] + f[r] - sum;
                    if (need > 0.0L) continue;
                    ++checked;
                    coupledChecked += ids[w] == bet::CoupledSumWindowId(r);
                    ASSERT_TRUE(windows[w].Holds(windows[w].Residue(lead)))
                        << i << " window of row " << r << " at " << lead;
                }
            }
        }
        // The fixture still fits windows and reaches lead stakes inside them.
        EXPECT_GT(fitted, 100);
        EXPECT_GT(checked, 10000);
        EXPECT_GT(coupledChecked, 1000);
    }
}

// However soon its walk is cut short, the box passes only failing lead
// stakes (WalkBudget's claim), and a walk never cut short stops nowhere.
TEST(FractionBoxWalk, PassesOnlyFailingLeadStakesWithAnyBudget) {
    std::mt19937_64 random(0x5eed'7109);
    int stopped = 0;
    for (int i = 0; i < 100; ++i) {
        const std::optional<NearEvenBook> book = DrawNearEvenBook(random);
        if (!book) continue;
        const LeadRows& rows = book->rows;
        const std::int64_t top = book->top;
        const std::int64_t least = std::max<std::int64_t>(1, top - 5000);
        for (const std::int64_t moves :
             {std::int64_t{1}, std::int64_t{2}, std::int64_t{7}, bet::WalkBudget::UNLIMITED}) {
            bet::FractionBoxWalk walk(rows);
            if (!walk.Applies()) break;
            for (std::int64_t from = top; from >= least;) {
                const std::int64_t found = walk.HighestCandidate(from, least, moves);
                ASSERT_GE(found, least - 1) << i;
                ASSERT_LE(found, from) << i;
                ASSERT_FALSE(walk.Stopped() && moves == bet::WalkBudget::UNLIMITED) << i;
                stopped += walk.Stopped() ? 1 : 0;
                for (std::int64_t lead = found + 1; lead <= from; ++lead) {
                    const BetStep step = EvaluateBetStep(rows, lead);
                    ASSERT_LE(step.lowestReturn, step.total)
                        << i << " budget " << moves << " passed " << lead;
                }
                from = found - 1;
            }
        }
    }
    // The fixture still cuts walks short.
    EXPECT_GT(stopped, 100);
}

// Over ranges of many blocks, where blocks without a candidate grow and a
// long block gives way to one of the base length at its first candidate, the
// box still passes only failing lead stakes.
TEST(FractionBoxWalk, PassesOnlyFailingLeadStakesOverManyBlocks) {
    // Off-even books found by worst_hunt, whose boxes are seldom empty and
    // whose blocks hold no candidate for millions of lead stakes.
    const RunnerSheet sheets[] = {
        differential::MakeSheet(
            {0x1.a53c6cp+0f, 0x1.9fdbep+2f, 0x1.bf091ap+3f, 0x1.83d0bep+3f, 0x1.7bbb28p+3f},
            1'532'544'175, StakeMode::Bet),
        differential::MakeSheet({1.56355858f, 10.3651266f, 24.8187542f, 9.29308701f, 8.61645985f},
                                1'749'506'146, StakeMode::Bet),
        differential::MakeSheet(
            {0x1.870bbp+2f, 0x1.f2e216p+3f, 0x1.d4ad42p+0f, 0x1.ae74d8p+3f, 0x1.a61134p+2f},
            1'235'857'197, StakeMode::Bet),
        differential::MakeSheet(
            {0x1.a1b966p+1f, 0x1.b4f9a6p+3f, 0x1.7fa364p+1f, 0x1.2b2f8ep+3f, 0x1.6410acp+2f},
            1'275'831'179, StakeMode::Bet),
    };
    std::uint64_t boxes = 0;
    for (const RunnerSheet& sheet : sheets) {
        const auto normalised = NormaliseDividends(sheet, FindLowestDividend(sheet));
        const LeadRows rows = CollectLeadRows(sheet, normalised);
        // A top near the amount's: the claim holds from any.
        const auto top = static_cast<std::int64_t>(sheet.amount / bet::StakeRate(rows));
        const std::int64_t least = top - 2'000'000;
        bet::FractionBoxWalk walk(rows);
        ASSERT_TRUE(walk.Applies());
        ResetBoxesBuilt();
        for (std::int64_t from = top; from >= least;) {
            const std::int64_t found = walk.HighestCandidate(from, least);
            ASSERT_GE(found, least - 1);
            ASSERT_LE(found, from);
            for (std::int64_t lead = found + 1; lead <= from; ++lead) {
                const BetStep step = EvaluateBetStep(rows, lead);
                ASSERT_LE(step.lowestReturn, step.total) << sheet.amount << " passed " << lead;
            }
            from = found - 1;
        }
        boxes += BoxesBuilt();
    }
    // At the base length alone 140 boxes: the fixture walks long blocks.
    EXPECT_LT(boxes, 100u);
}

// The period shift alone over [top - range, top], asked at every failing step
// as the search would ask it from the failures on which the class shift
// starts, and stepped past the steps that profit: every lead stake it passes
// fails. Counts the times it was asked and the profiting steps met.
struct ShiftCounts {
    int asked = 0;
    int profits = 0;
};

ShiftCounts ShiftDown(const LeadRows& rows, std::int64_t top, std::int64_t range,
                      ShortcutSet shortcuts) {
    const ShortcutsInScope scope(shortcuts);
    const bet::BetSearch search{rows, top, top - range};
    bet::PeriodShift shift;
    ShiftCounts counts;
    std::int64_t failures = bet::LONG_RUN_FAILURES;
    for (std::int64_t from = top; from >= search.least;) {
        const BetStep step = EvaluateBetStep(rows, from);
        if (step.lowestReturn > step.total) {
            ++counts.profits;
            --from;
            continue;
        }
        ++counts.asked;
        const std::int64_t next = shift.Next(search, bet::BetFailure{from, step, failures++});
        EXPECT_GE(next, search.least - 1);
        for (std::int64_t lead = next + 1; lead < from; ++lead) {
            const BetStep passed = EvaluateBetStep(rows, lead);
            if (passed.lowestReturn > passed.total) {
                ADD_FAILURE() << "from " << from << " passed " << lead;
                return counts;
            }
        }
        from = next < from ? next : from - 1;
    }
    return counts;
}

// For a nudged book a hair under even, the lead stake 3 / (d_min (1 - sum of
// 1 / d)) below which its margin per lead dollar starts to outweigh the
// fractions: there some classes profit and others fail, stretch by stretch.
// None where that lies below 10^6 or above the top of the search.
std::optional<std::int64_t> WhereProfitsMix(const RunnerSheet& sheet, const LeadRows& rows) {
    double lowest = rows.dividend[0];
    double inverses = 0.0;
    for (int r = 0; r < rows.count; ++r) {
        lowest = std::min(lowest, rows.dividend[r]);
        inverses += 1.0 / rows.dividend[r];
    }
    const double margin = lowest * (1.0 - inverses);
    const double top = 3.0 / margin;
    if (!(margin > 0.0 && top >= 1e6 && top <= sheet.amount / bet::StakeRate(rows))) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(top);
}

// The class shift from WhereProfitsMix on seeded books: counts the books on
// which it is asked fewer times than the shift of the whole period, and the
// profiting steps met.
struct AmongProfits {
    int fewer = 0;
    int profits = 0;
};

using BookDraw = std::array<float, RUNNER_COUNT> (*)(differential::SheetSource&);

AmongProfits ShiftAmongProfits(BookDraw draw, std::uint64_t seed, int books) {
    differential::SheetSource random(seed);
    AmongProfits counts;
    for (int i = 0; i < books; ++i) {
        const RunnerSheet sheet =
            differential::MakeSheet(draw(random), differential::LARGEST_AMOUNT, StakeMode::Bet);
        SCOPED_TRACE(differential::Describe(sheet));
        const auto normalised = NormaliseDividends(sheet, FindLowestDividend(sheet));
        const LeadRows rows = CollectLeadRows(sheet, normalised);
        const std::optional<std::int64_t> lead = WhereProfitsMix(sheet, rows);
        if (!lead) continue;
        const ShiftCounts byClass = ShiftDown(rows, *lead, 300'000, ShortcutSet::All());
        const ShiftCounts whole =
            ShiftDown(rows, *lead, 300'000, ShortcutSet::All().Without(Shortcut::BetClassShift));
        counts.fewer += byClass.asked < whole.asked ? 1 : 0;
        counts.profits += byClass.profits;
    }
    return counts;
}

TEST(PeriodShift, ClassesPassOnlyFailingLeadStakes) {
    // Even books of small whole dividends, periods up to 24: of the 17 books
    // that lie among profits, the class shift is asked fewer times than the
    // shift of the whole period on 9, and 1,705,945 of the steps met profit.
    const AmongProfits small = ShiftAmongProfits(differential::NudgedEvenSmallBook, 67, 40);
    EXPECT_GE(small.fewer, 6);
    EXPECT_GT(small.profits, 100'000);
    // Shares that are whole parts of one small total, periods up to 60, whose
    // classes are carried past the places where a fraction comes round.
    const AmongProfits mixed = ShiftAmongProfits(differential::EvenMixedBook, 71, 60);
    EXPECT_GT(mixed.profits, 100'000);
}

// Where profits and failures mix (WhereProfitsMix), from
// failing steps on each failing row: every count FailsByMargin accepts has
// every lead stake that many periods down failing, checked one by one. Each
// of four faults in its bound (a margin of 1 taken as failing, the other
// rows' or its own row's crossings, or the drift over the periods, left out)
// fails it.
TEST(FailsByMargin, AcceptsOnlyCountsOverWhichTheStepKeepsFailing) {
    struct Family {
        const char* name;
        BookDraw draw;
        std::uint64_t seed;
    };
    for (const Family& family : {Family{"even-small", differential::NudgedEvenSmallBook, 73},
                                 Family{"even-mixed", differential::EvenMixedBook, 79}}) {
        SCOPED_TRACE(family.name);
        differential::SheetSource random(family.seed);
        std::mt19937_64 leads(family.seed);
        int accepted = 0;
        int carried = 0;  // accepted past a place where a stake dropped by other than e
        for (int book = 0; book < 200; ++book) {
            // Nudged further, so that fractions come round within a few
            // hundred periods.
            std::array<float, RUNNER_COUNT> dividends = family.draw(random);
            for (float& dividend : dividends) {
                const std::int64_t nudge = random.Between(-255, 255);
                for (std::int64_t k = 0; dividend > 0.0f && k < std::abs(nudge); ++k)
                    dividend = std::nextafter(dividend, nudge > 0 ? 1e9f : 0.0f);
            }
            const RunnerSheet sheet =
                differential::MakeSheet(dividends, differential::LARGEST_AMOUNT, StakeMode::Bet);
            SCOPED_TRACE(differential::Describe(sheet));
            const auto normalised = NormaliseDividends(sheet, FindLowestDividend(sheet));
            const LeadRows rows = CollectLeadRows(sheet, normalised);
            const bet::Period period = bet::FindPeriod(rows);
            const std::optional<std::int64_t> top = WhereProfitsMix(sheet, rows);
            if (period.length == 0 || !top) continue;
            auto lead = std::uniform_int_distribution<std::int64_t>(*top - 300'000, *top);
            for (int draw = 0; draw < 40; ++draw) {
                const std::int64_t leadStake = lead(leads);
                const BetRowFigures figures = EvaluateBetRows(rows, leadStake);
                for (int r = 0; r < rows.count; ++r) {
                    const std::int64_t margin = figures.returns[r] - figures.total;
                    if (margin > 0) continue;
                    for (std::int64_t periods = 1; periods <= 4096; periods *= 2) {
                        if (!bet::FailsByMargin(rows, period, leadStake, r, margin, periods))
                            continue;
                        ++accepted;
                        bool steady = true;
                        for (std::int64_t j = 1; j <= periods; ++j) {
                            const std::int64_t at = leadStake - j * period.length;
                            const BetStep step = EvaluateBetStep(rows, at);
                            ASSERT_LE(step.lowestReturn, step.total)
                                << "from " << leadStake << " row " << r << " periods " << periods
                                << " passed " << at;
                            steady = steady && EvaluateBetRows(rows, at).total ==
                                                   figures.total - j * period.totalDrop;
                        }
                        carried += steady ? 0 : 1;
                    }
                }
            }
        }
        // 167 and 465 of 6,835 and 7,817 accepted counts today.
        EXPECT_GT(carried, 50);
        EXPECT_GT(accepted, carried);
    }
}

// Every lead stake of [bottom, top] inside every window, highest first.
std::vector<std::int64_t> InsideEveryWindow(const bet::Windows& windows, int count,
                                            std::int64_t bottom, std::int64_t top) {
    std::vector<std::int64_t> inside;
    for (std::int64_t lead = top; lead >= bottom; --lead) {
        bool all = true;
        for (int i = 0; i < count && all; ++i) all = windows[i].Holds(windows[i].Residue(lead));
        if (all) inside.push_back(lead);
    }
    return inside;
}

// A multiplier whose residue moves by at most 3 per stride (the books of
// near-whole normalised dividends, whose classes stay inside a window for a
// whole block), or a random one.
std::int64_t DrawMultiplier(std::mt19937_64& random, std::int64_t denominator, std::int64_t stride,
                            bool slow) {
    auto residue = std::uniform_int_distribution<std::int64_t>(0, denominator - 1);
    if (!slow) return residue(random);
    for (int tries = 0; tries < 64; ++tries) {
        const std::int64_t multiplier = residue(random);
        const std::int64_t move =
            stride % denominator * ((denominator - multiplier) % denominator) % denominator;
        if (std::min(move, denominator - move) <= 3) return multiplier;
    }
    // (D - m) * g = 1 mod D has m = D - inverse of g, when g and D are coprime;
    // else any multiplier: the case is then an ordinary one.
    for (std::int64_t inverse = 1; inverse < denominator; ++inverse) {
        if (stride % denominator * inverse % denominator == 1) return denominator - inverse;
    }
    return residue(random);
}

// Lists through the cache as the joint walk does, and checks the list (or
// the refusal past most) against every lead stake one by one.
void ExpectListsInsideEveryWindow(bet::WindowLattices& lattices, const bet::Windows& windows,
                                  int count, std::int64_t bottom, std::int64_t top, int most,
                                  const std::string& name) {
    const std::vector<std::int64_t> expected = InsideEveryWindow(windows, count, bottom, top);
    bet::JointHits hits;
    int hitCount = 0;
    const bool listed = lattices.For(windows, count, top - bottom)
                            .List(windows, count, bottom, top, most, hits, hitCount);
    ASSERT_EQ(listed, expected.size() <= static_cast<std::size_t>(most)) << name;
    if (!listed) return;
    ASSERT_EQ(std::vector<std::int64_t>(hits.begin(), hits.begin() + hitCount), expected) << name;
}

ResidueWindow Window(std::int64_t multiplier, std::int64_t denominator, std::int64_t low,
                     std::int64_t width) {
    return {multiplier, denominator, low, (low + width - 1) % denominator};
}

TEST(WindowLattice, ListsExactlyTheLeadStakesInsideEveryWindowAtItsEdges) {
    constexpr std::int64_t SUM = bet::SUM_WINDOW_MODULUS;
    struct Case {
        const char* name;
        std::vector<ResidueWindow> windows;
        std::int64_t bottom;
        std::int64_t top;
        int most;
    };
    const std::vector<Case> cases = {
        {"one window", {Window(7, 1000, 990, 30)}, 1, 5'000, bet::JOINT_HIT_CAPACITY},
        {"windows one residue wide",
         {Window(3, 1 << 16, 5, 1), Window(5, 7919, 0, 1)},
         1 << 20,
         (1 << 20) + 20'000,
         bet::JOINT_HIT_CAPACITY},
        {"a window of all residues but one",
         {Window(12'345, 65'521, 77, 65'520), Window(2, 5, 1, 1)},
         100,
         10'100,
         bet::JOINT_HIT_CAPACITY},
        {"a multiplier of 0: the residue never moves",
         {Window(0, 97, 10, 5), Window(31, 101, 3, 20)},
         1'000,
         9'000,
         bet::JOINT_HIT_CAPACITY},
        {"a multiplier of 0 outside its window: nothing",
         {Window(0, 97, 10, 5), Window(31, 101, 3, 20)},
         1'000,
         1'000,
         bet::JOINT_HIT_CAPACITY},
        {"two equal windows, residues that move together",
         {Window(4'194'303, 16'777'213, 1'000, 400'000),
          Window(4'194'303, 16'777'213, 1'000, 400'000), Window(3, 7, 2, 3)},
         1 << 29,
         (1 << 29) + 20'000,
         bet::JOINT_HIT_CAPACITY},
        {"near-tied windows, a unit apart",
         {Window(4'194'304, 16'777'213, 9, 600'000), Window(4'194'304, 16'777'215, 9, 600'000)},
         (1 << 30) - 20'000,
         1 << 30,
         bet::JOINT_HIT_CAPACITY},
        {"sum windows of 2^31",
         {Window(912'976'423, SUM, SUM - 500'000, 1'000'000),
          Window(83'050'709, SUM, 17, 2'000'000), Window(1'048'576, 5'294'065, 0, 30'000)},
         (1 << 30) + 12'345,
         (1 << 30) + 32'345,
         bet::JOINT_HIT_CAPACITY},
        {"a wrapping window and a window of a third",
         {Window(999, 1'000, 950, 100), Window(1, 3, 2, 1), Window(333, 1'000, 600, 300)},
         1,
         20'000,
         bet::JOINT_HIT_CAPACITY},
        {"one lead stake", {Window(5, 11, 0, 11 - 1), Window(3, 13, 1, 12)}, 77, 77, 4},
        {"more than most", {Window(7, 1'000, 0, 500), Window(3, 10, 0, 5)}, 1, 20'000, 32},
        {"exactly most", {Window(1, 10, 0, 1), Window(1, 20, 0, 2)}, 1, 640, 32},
        {"six windows",
         {Window(1'048'576, 5'294'065, 100, 60'000), Window(2'097'152, 13'193'373, 9, 100'000),
          Window(524'288, 4'932'599, 0, 40'000), Window(524'288, 3'279'005, 1, 25'000),
          Window(912'976'423, SUM, 0, 20'000'000), Window(83'050'709, SUM, 5, 20'000'000)},
         (1 << 30) - 20'000,
         1 << 30,
         bet::JOINT_HIT_CAPACITY},
    };
    for (const Case& c : cases) {
        bet::Windows windows{};
        std::copy(c.windows.begin(), c.windows.end(), windows.begin());
        bet::WindowLattices lattices;
        ExpectListsInsideEveryWindow(lattices, windows, static_cast<int>(c.windows.size()),
                                     c.bottom, c.top, c.most, c.name);
    }
}

TEST(WindowLattice, ListsExactlyTheLeadStakesInsideEveryWindow) {
    std::mt19937_64 random(0x5eed'7103);
    bet::WindowLattices lattices;  // kept across sheets, so that kept bases list too
    bet::Windows windows{};
    int count = 0;
    for (int i = 0; i < 1'500; ++i) {
        const std::int64_t stride = std::uniform_int_distribution<std::int64_t>(1, 300)(random);
        // Half the time the last windows again, narrowed or widened: a block's
        // next box, which a kept basis serves.
        const bool again = count > 0 && i % 2 == 1;
        if (!again) count = std::uniform_int_distribution<int>(1, bet::MOST_WINDOWS / 2)(random);
        for (int w = 0; w < count; ++w) {
            ResidueWindow& window = windows[w];
            if (!again) {
                const bool sum = i % 7 == 0 && w % 2 == 1;
                const bool slow = i % 3 == 0 && !sum;  // DrawMultiplier's search is O(D)
                window.denominator = sum ? bet::SUM_WINDOW_MODULUS
                                         : std::uniform_int_distribution<std::int64_t>(
                                               3, slow ? 1 << 16 : 1 << 24)(random);
                window.multiplier = DrawMultiplier(random, window.denominator, stride, slow);
            }
            auto residue = std::uniform_int_distribution<std::int64_t>(0, window.denominator - 1);
            window.low = residue(random);
            const std::int64_t width = std::uniform_int_distribution<std::int64_t>(
                1, window.denominator / (count > 3 ? 2 : 3) + 1)(random);
            window.high = (window.low + width - 1) % window.denominator;
        }
        const std::int64_t top =
            std::uniform_int_distribution<std::int64_t>(1 << 20, (1 << 30) + (1 << 29))(random);
        const std::int64_t bottom =
            top - std::uniform_int_distribution<std::int64_t>(0, 20'000)(random);
        const int most = i % 5 == 0 ? 8 : bet::JOINT_HIT_CAPACITY;
        ExpectListsInsideEveryWindow(lattices, windows, count, bottom, top, most,
                                     "sheet " + std::to_string(i));
    }
}

TEST(WhereAbove, KeepsEveryLeadStakeAboveTheFloor) {
    std::mt19937_64 random(0x5eed'7105);
    auto any = std::uniform_real_distribution<double>(-1.0, 1.0);
    for (int i = 0; i < 20'000; ++i) {
        const double slope =
            i % 10 == 0 ? 0.0 : any(random) * std::pow(10.0, -6.0 * std::fabs(any(random)));
        const double floor = any(random) * 3000.0;
        const profit::LeadRange range{1, 100'000};
        const profit::LeadRange kept = profit::WhereAbove(slope, floor, range);
        for (std::int64_t lead = range.first; lead <= range.last; lead += 1 + lead / 50) {
            const long double product = static_cast<long double>(lead) * slope;
            if (!(product > floor)) continue;
            ASSERT_TRUE(lead >= kept.first && lead <= kept.last)
                << slope << " " << floor << " " << lead << " not in [" << kept.first << ", "
                << kept.last << "]";
        }
    }
}

// The next lead stake after one inside a row's box whose numerator lies in it
// again, by enumeration.
std::int64_t NextInsideByEnumeration(const profit::BoxRow& row, std::int64_t lead) {
    for (std::int64_t g = 1; g <= row.fraction.denominator; ++g) {
        if ((lead + g) * row.fraction.scale % row.fraction.denominator >= row.least) return g;
    }
    return -1;
}

TEST(BoxMoves, NextInBoxAndNextMoveAgainstEnumeration) {
    std::mt19937_64 random(0x5eed'7106);
    for (int i = 0; i < 3000; ++i) {
        profit::BoxRow row;
        const std::int64_t odd =
            2 * std::uniform_int_distribution<std::int64_t>(1, 2000)(random) + 1;
        const int power = static_cast<int>(std::uniform_int_distribution<int>(0, 6)(random));
        row.fraction = i % 2 == 0 ? profit::RowFraction{std::int64_t{1} << power, odd}
                                  : profit::RowFraction{1, odd << power};
        row.least =
            std::uniform_int_distribution<std::int64_t>(1, row.fraction.denominator - 1)(random);
        const std::int64_t from = std::uniform_int_distribution<std::int64_t>(0, 1 << 20)(random);
        std::int64_t expected = from;
        while (expected * row.fraction.scale % row.fraction.denominator < row.least) ++expected;
        ASSERT_EQ(profit::NextInBox(row, from, from + 10 * row.fraction.denominator), expected);
        const profit::BoxGaps gaps = profit::GapsOfBox(row);
        if (gaps.forward < 0 || gaps.backward < 0) continue;  // one numerator wide
        const std::int64_t x = expected * row.fraction.scale % row.fraction.denominator;
        const profit::BoxMove move = profit::NextMoveInBox(row, gaps, x);
        const std::int64_t g = move == profit::BoxMove::Forward    ? gaps.forward
                               : move == profit::BoxMove::Backward ? gaps.backward
                                                                   : gaps.forward + gaps.backward;
        ASSERT_EQ(g, NextInsideByEnumeration(row, expected))
            << row.fraction.scale << " / " << row.fraction.denominator << " least " << row.least
            << " at " << x;
    }
}

}  // namespace
}  // namespace stakecalc::detail
