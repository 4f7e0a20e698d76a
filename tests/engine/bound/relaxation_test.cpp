// The relaxation's certificate check on hand-made systems, and its ranges
// against every lead stake the scan's own step accepts, on the books it is
// built for (tied and near-tied rows in near-even books) and on the others.
#include "bet/relaxation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "lead_steps.h"
#include "number_theory.h"
#include "tied_books.h"
#include "worst_books.h"

namespace stakecalc::detail::bet {
namespace {

using differential::SheetSource;

// One fraction, two conditions: L >= 10 and f - L / 5 >= 0, so L <= 5.
LeadSystem TwoConditions() {
    LeadSystem system;
    system.fractionCount = 1;
    system.count = 2;
    system.condition[0].coefficient = {1.0, 0.0};
    system.condition[0].least = 10.0;
    system.condition[0].size = 30.0;
    system.condition[1].coefficient = {-0.2, 1.0};
    system.condition[1].least = 0.0;
    system.condition[1].size = 6.0;
    return system;
}

TEST(CertifiesEmpty, HoldsOnlyWhereTheBoxLiesOutside) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::array<double, MOST_CONDITIONS> multiplier;
        double lowestLead;
        double highestLead;
        bool empty;
    };
    const Case cases[] = {
        {"below the first", {1.0, 0.0}, 0.0, 9.0, true},
        {"touches it", {1.0, 0.0}, 0.0, 10.0, false},
        {"inside the rounding room", {1.0, 0.0}, 0.0, 10.0 - 0x1p-40, false},
        {"second: f would pass 1", {0.0, 1.0}, 6.0, 20.0, true},
        {"second: f reaches 1", {0.0, 1.0}, 5.0, 20.0, false},
        {"first alone, whole box", {1.0, 0.0}, 0.0, 20.0, false},
        {"both together, whole box", {1.0, 5.0}, 0.0, 20.0, true},
        {"negative multiplier", {-1.0, 1.0}, 0.0, 9.0, false},
        {"not a number", {nan, 1.0}, 0.0, 9.0, false},
        {"no multipliers", {0.0, 0.0}, 0.0, 9.0, false},
    };
    const LeadSystem system = TwoConditions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CertifiesEmpty(system, c.multiplier, c.lowestLead, c.highestLead), c.empty);
    }
}

TEST(HighestRelaxedLead, TakesTheHighestInsideAnyRange) {
    LeadRanges ranges;
    ranges.count = 2;
    ranges.range[0] = {100, 200};
    ranges.range[1] = {10, 20};
    struct Case {
        std::int64_t from;
        std::int64_t lowest;
        std::int64_t highest;
    };
    const Case cases[] = {{300, 1, 200}, {150, 1, 150},   {99, 1, 20}, {15, 1, 15},
                          {9, 1, 0},     {150, 160, 159}, {19, 20, 19}};
    for (const Case& c : cases) {
        EXPECT_EQ(HighestRelaxedLead(ranges, c.from, c.lowest), c.highest)
            << c.from << " " << c.lowest;
    }
    EXPECT_EQ(HighestRelaxedLead(LeadRanges{}, 50, 1), 0);
}

struct Book {
    std::array<float, RUNNER_COUNT> dividend;
    std::int32_t amount;
};

Book AnyBook(SheetSource& random) {
    std::array<float, RUNNER_COUNT> book{};
    switch (random.Between(0, 3)) {
        case 0:
            book = random.OffEvenBook();
            break;
        case 1:
            book = differential::EvenSmallBook(random);
            break;
        case 2:
            for (std::int64_t row = random.Between(0, 3); row < RUNNER_COUNT; ++row) {
                book[row] = random.ToteDividend();
            }
            break;
        default:
            for (float& dividend : book) dividend = random.OddDividend();
    }
    return {book, static_cast<std::int32_t>(random.Between(1, 60'000))};
}

// Every lead stake the scan's step accepts, up to the largest whose total is
// within the amount, lies inside some range.
::testing::AssertionResult RangesHoldEveryAcceptedLead(const Book& book, int& accepted) {
    RunnerSheet sheet;
    sheet.dividend = book.dividend;
    const auto normalised = NormaliseDividends(sheet, FindLowestDividend(sheet));
    const LeadRows rows = CollectLeadRows(sheet, normalised);
    std::int64_t top = book.amount;
    while (top >= 1 && BetTotal(rows, top) > book.amount) --top;
    const LeadRanges ranges = RelaxLeadStakes(rows, 1, top);
    for (std::int64_t lead = top; lead >= 1; --lead) {
        const BetStep step = EvaluateBetStep(rows, lead);
        if (step.lowestReturn <= step.total) continue;
        ++accepted;
        if (HighestRelaxedLead(ranges, lead, 1) != lead) {
            sheet.amount = book.amount;
            return ::testing::AssertionFailure()
                   << differential::Describe(sheet) << ": lead stake " << lead << " ruled out";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(RelaxLeadStakes, KeepsEveryAcceptedLeadStake) {
    struct Family {
        const char* name;
        Book (*draw)(SheetSource&);
        std::uint64_t seed;
    };
    const Family families[] = {{"tied near-even",
                                [](SheetSource& random) {
                                    return Book{
                                        differential::TiedBook(random),
                                        static_cast<std::int32_t>(random.Between(1, 60'000))};
                                },
                                31},
                               {"any", AnyBook, 37}};
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        SheetSource random(family.seed);
        int accepted = 0;
        for (int round = 0; round < 400; ++round) {
            ASSERT_TRUE(RangesHoldEveryAcceptedLead(family.draw(random), accepted));
        }
        EXPECT_GT(accepted, 1000);  // the check had lead stakes to hold
    }
}

// Driven as the search drives it, from the top down, each answer evaluated
// and the search going on below it: every lead stake skipped fails, across
// slices of every length and until MOST_PROGRAMS runs out.
TEST(RelaxationSkip, SkipsOnlyFailingLeadStakes) {
    SheetSource random(59);
    int skipped = 0;
    for (int round = 0; round < 300; ++round) {
        RunnerSheet sheet;
        sheet.dividend =
            round % 2 == 0 ? differential::TiedBook(random) : differential::EvenSmallBook(random);
        const auto amount = random.Between(1, 60'000);
        const auto normalised = NormaliseDividends(sheet, FindLowestDividend(sheet));
        const LeadRows rows = CollectLeadRows(sheet, normalised);
        RelaxationSkip skip(rows, random.Between(1, 5'000));
        std::int64_t from = amount;
        while (from >= 1 && BetTotal(rows, from) > amount) --from;
        while (from >= 1) {
            const std::int64_t candidate = skip.HighestCandidate(from, 1);
            ASSERT_GE(candidate, 0);
            for (std::int64_t lead = candidate + 1; lead <= from; ++lead, ++skipped) {
                const BetStep step = EvaluateBetStep(rows, lead);
                ASSERT_LE(step.lowestReturn, step.total) << lead << " of " << amount;
            }
            from = candidate - 1;
        }
    }
    EXPECT_GT(skipped, 100'000);  // the skip had lead stakes to rule out
}

// The two books that took seconds and tens of milliseconds before the
// relaxation: neither has a lead stake that profits, and the relaxation proves
// it over the whole range.
TEST(RelaxLeadStakes, DecidesTiedAndNearTiedBooksAtOnce) {
    for (const RunnerSheet& sheet :
         {differential::TiedEvenSheet(), differential::NearTiedSheet()}) {
        const auto normalised = NormaliseDividends(sheet, FindLowestDividend(sheet));
        const LeadRows rows = CollectLeadRows(sheet, normalised);
        const auto withinAmount = [&rows, &sheet](std::int64_t lead) {
            return BetTotal(rows, lead) <= sheet.amount;
        };
        const std::int64_t top = LastWhere(withinAmount, 1, sheet.amount, sheet.amount / 2);
        EXPECT_EQ(RelaxLeadStakes(rows, 1, top).count, 0) << sheet.amount;
    }
}

// The two-double rates hold for normalised dividends up to 2^34; a book with
// a row beyond keeps its whole range rather than trust a rate outside them.
TEST(RelaxLeadStakes, KeepsTheWholeRangeBeyondItsRates) {
    RunnerSheet sheet;
    sheet.dividend = {2.0f, 2.0f, 0x1p36f};
    const auto normalised = NormaliseDividends(sheet, FindLowestDividend(sheet));
    const LeadRows rows = CollectLeadRows(sheet, normalised);
    const LeadRanges ranges = RelaxLeadStakes(rows, 5, 1'000);
    ASSERT_EQ(ranges.count, 1);
    EXPECT_EQ(ranges.range[0].lowest, 5);
    EXPECT_EQ(ranges.range[0].highest, 1'000);
}

}  // namespace
}  // namespace stakecalc::detail::bet
