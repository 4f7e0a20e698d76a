// How much of Profit mode's range each shortcut of its search skips, pinned as
// an upper limit on the lead stakes evaluated on the books that need it most,
// so that losing or weakening a shortcut fails here by name. Counts, not times.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sheets.h"
#include "stakecalc/stakes.h"
#include "stakecalc/step_counter.h"
#include "stress_books.h"

namespace stakecalc {
namespace {

using differential::Describe;
using differential::SameResult;
using differential::SheetSource;

constexpr std::int32_t LARGEST_AMOUNT = 2147483647;

struct ProfitBook {
    std::string name;
    std::array<float, RUNNER_COUNT> dividend{};
    std::int32_t amount = 0;
};

RunnerSheet ProfitSheet(const ProfitBook& book) {
    return differential::MakeSheet(book.dividend, book.amount, StakeMode::Profit);
}

std::uint64_t StepsToAnswer(const RunnerSheet& sheet) {
    ResetEvaluatedSteps();
    CalculateStakes(sheet);
    return EvaluatedSteps();
}

// The most lead stakes evaluated on any of the books.
std::uint64_t MostSteps(const std::vector<ProfitBook>& books, std::string& worst) {
    std::uint64_t most = 0;
    for (const ProfitBook& book : books) {
        const std::uint64_t steps = StepsToAnswer(ProfitSheet(book));
        if (steps >= most) {
            most = steps;
            worst = book.name + ": " + Describe(ProfitSheet(book));
        }
    }
    return most;
}

#define EXPECT_STEPS_AT_MOST(books, limit)                                 \
    do {                                                                   \
        std::string worst;                                                 \
        EXPECT_LE(MostSteps(books, worst), std::uint64_t{limit}) << worst; \
    } while (false)

// Exactly even books whose rows' denominators are small.
const std::vector<std::array<float, RUNNER_COUNT>> EVEN_BOOKS = {
    {2, 2}, {1.5f, 3}, {2, 3, 6}, {2, 4, 4}, {3, 3, 3}, {4, 4, 4, 4}, {2, 4, 8, 8}, {1.25f, 5},
};

// An even book with one row nudged by one or two ulps either way and, when
// huge is set, one more row with a dividend between 1e9 and 3e38, at a few
// dollars: where the window lies at the edge of what the book can profit.
std::vector<ProfitBook> SeededHairOffEven(bool huge, int count, std::uint64_t seed) {
    SheetSource source(seed);
    std::vector<ProfitBook> books;
    for (int i = 0; i < count; ++i) {
        ProfitBook book;
        book.dividend = EVEN_BOOKS[source.Between(0, EVEN_BOOKS.size() - 1)];
        int rows = 0;
        while (rows < RUNNER_COUNT && book.dividend[rows] > 0.0f) ++rows;
        float& nudged = book.dividend[source.Between(0, rows - 1)];
        const int ulps = static_cast<int>(source.Between(-2, 2));
        for (int u = 0; u < std::abs(ulps); ++u)
            nudged = std::nextafter(nudged, ulps > 0 ? 1e9f : 0.0f);
        if (huge && rows < RUNNER_COUNT) {
            book.dividend[rows] =
                static_cast<float>(std::pow(10.0, 9.0 + source.Between(0, 2950) / 100.0));
        }
        book.amount = static_cast<std::int32_t>(source.Between(1, 8));
        book.name = "seeded " + std::to_string(i);
        books.push_back(book);
    }
    return books;
}

std::vector<ProfitBook> AtAmounts(const std::array<float, RUNNER_COUNT>& dividend,
                                  const std::string& name, std::int32_t from, std::int32_t to) {
    std::vector<ProfitBook> books;
    for (std::int32_t amount = from; amount <= to; ++amount)
        books.push_back({name, dividend, amount});
    return books;
}

// Books with a dividend so large that the sum puts the bound at 2^31 - 1 even
// at a few dollars. The last two are over-round by 3e-8 with no near period:
// only with the huge row's stake known over each stretch does the bracket see
// that their fractions cannot reach the window.
TEST(ProfitSearch, SteadyStretchesOfHugeRows) {
    const std::vector<ProfitBook> books = {
        {"2/2 + 1e9", {2, 2, 1e9f}, 3},
        {"2/2 + 1e10", {2, 2, 1e10f}, 3},
        {"4 x4 + 1e10", {4, 4, 4, 4, 1e10f}, 3},
        {"2/4/8/8 + 1e10", {2, 4, 8, 8, 1e10f}, 5},
        {"2/3/6 + 1e10", {2, 3, 6, 1e10f}, 4},
        {"2/2 + 1e9 + 3e9", {2, 2, 1e9f, 3e9f}, 3},
        {"over-round 1.343 + 1e9", {1.34309006f, 17.2688007f, 5.06225538f, 1e9f}, 5},
        {"over-round 1.467 + 1e9", {1.46730494f, 12.8872004f, 4.15140915f, 1e9f}, 5},
    };
    EXPECT_STEPS_AT_MOST(books, 16384);
}

// The bracket needs the exact rate of profit: the book's rate is -2.6e-13,
// inside any rounding margin of a plain sum, and the window starts where the
// three rows' fractions can no longer reach. Also the stress books at the
// largest amount, where the window lies far beyond the search's start.
TEST(ProfitSearch, WindowBracket) {
    std::vector<ProfitBook> books = {
        {"near-even 4.00000095 + huge",
         {4.00000095f, 3.0816895e15f, 3.99999952f, 3.99999952f, 3.99999928f},
         6},
    };
    for (const auto& stress : differential::StressBooks()) {
        books.push_back({stress.name, stress.dividend, LARGEST_AMOUNT});
    }
    for (const ProfitBook& book : AtAmounts({2, 2.0000002f}, "2/2 a hair under-round", 3, 8)) {
        books.push_back(book);
    }
    for (const ProfitBook& book : AtAmounts({2, 1.9999999f}, "2/2 a hair over-round", 3, 8)) {
        books.push_back(book);
    }
    EXPECT_STEPS_AT_MOST(books, 256);
}

// Even books of small denominators, at amounts where their fractions can reach
// into the window's lower end, so the bracket keeps the whole range.
TEST(ProfitSearch, ExactPeriod) {
    std::vector<ProfitBook> books;
    for (const auto& dividend : EVEN_BOOKS) {
        for (const ProfitBook& book : AtAmounts(dividend, "even", 1, 8)) books.push_back(book);
    }
    books.push_back({"2/3/6 + 1e10", {2, 3, 6, 1e10f}, 4});
    EXPECT_STEPS_AT_MOST(books, 4096);
}

// Even books of small denominators nudged by an ulp or two, with and without a
// huge row, at a few dollars: no exact period, and a rate of profit too small
// for the bracket to cut.
TEST(ProfitSearch, NearPeriod) {
    std::vector<ProfitBook> books = SeededHairOffEven(false, 200, 1);
    for (const ProfitBook& book : SeededHairOffEven(true, 200, 2)) books.push_back(book);
    EXPECT_STEPS_AT_MOST(books, 8192);
}

// 1.25/5 an ulp under-round with a huge row whose stake rises by one every
// 3.5e7 lead stakes: the window is first reached after some forty of those
// rises, so a steady total taken with the wrong sign in the bracket skips the
// answer. The figures are the plain scan's, recorded (it takes seconds).
TEST(ProfitSearch, AnswerFarIntoTheSteadyStretches) {
    struct Case {
        float huge;
        std::int32_t leadOutlay;
        std::int32_t leadReturn;
    };
    const Case cases[] = {
        {42781904.0f, 444596281, 555745351},
        {43201336.0f, 310378537, 387973171},
        {44040196.0f, 209715229, 262144036},
    };
    for (const Case& c : cases) {
        const RunnerSheet sheet = ProfitSheet({"1.25/5 + huge", {1.25f, 5.00000048f, c.huge}, 5});
        StakeResult scan;
        scan.succeeded = false;  // the lead row shows a profit of 2, the other rows none
        scan.outlay[0] = c.leadOutlay;
        scan.returns[0] = c.leadReturn;
        scan.profit[0] = 2;
        const StakeResult fast = CalculateStakes(sheet);
        EXPECT_TRUE(SameResult(fast, scan)) << Describe(sheet) << "\n fast: " << Describe(fast);
    }
}

// The same books against the plain scan, where it is affordable.
TEST(ProfitSearch, MatchesTheScan) {
    std::vector<ProfitBook> books = SeededHairOffEven(false, 300, 3);
    for (const ProfitBook& book : SeededHairOffEven(true, 300, 4)) books.push_back(book);
    for (const auto& dividend : EVEN_BOOKS) {
        for (const ProfitBook& book : AtAmounts(dividend, "even", -1, 12)) books.push_back(book);
    }
    int compared = 0;
    for (const ProfitBook& book : books) {
        const RunnerSheet sheet = ProfitSheet(book);
        if (differential::ScanLength(sheet) > (std::int64_t{1} << 22)) continue;
        ++compared;
        const StakeResult fast = CalculateStakes(sheet);
        const StakeResult scan = CalculateStakesByScan(sheet);
        EXPECT_TRUE(SameResult(fast, scan))
            << Describe(sheet) << "\n fast: " << Describe(fast) << "\n scan: " << Describe(scan);
    }
    EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace stakecalc
