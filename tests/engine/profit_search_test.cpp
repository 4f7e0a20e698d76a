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
#include "stakecalc/shortcuts.h"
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

// A near-even book of arbitrary floats: up to four rows at random, one more
// closing the sum of reciprocals to about 1 and nudged by up to three ulps,
// and, in two books of three, a row with a dividend from 1e6 to 1e36, the
// rows shuffled, at a few dollars.
std::vector<ProfitBook> SeededNearEvenFloats(int count, std::uint64_t seed) {
    SheetSource source(seed);
    std::vector<ProfitBook> books;
    while (static_cast<int>(books.size()) < count) {
        ProfitBook book;
        const int closed = static_cast<int>(source.Between(2, 5));
        const bool huge = closed < RUNNER_COUNT && source.Between(0, 2) != 0;
        double reciprocals = 0.0;
        for (int i = 0; i + 1 < closed; ++i) {
            const double share = static_cast<double>(source.Between(0, 1000000)) / 1e6;
            book.dividend[i] =
                static_cast<float>(std::exp(std::log(1.01) + share * std::log(60.0 / 1.01)));
            reciprocals += 1.0 / book.dividend[i];
        }
        if (reciprocals >= 0.99) continue;
        float& last = book.dividend[closed - 1];
        last = static_cast<float>(1.0 / (1.0 - reciprocals));
        const int ulps = static_cast<int>(source.Between(-3, 3));
        for (int u = 0; u < std::abs(ulps); ++u)
            last = std::nextafter(last, ulps > 0 ? 1e30f : 0.0f);
        const int rows = closed + (huge ? 1 : 0);
        if (huge)
            book.dividend[closed] =
                static_cast<float>(std::pow(10.0, 6.0 + source.Between(0, 3000) / 100.0));
        for (int i = rows - 1; i > 0; --i)
            std::swap(book.dividend[i], book.dividend[source.Between(0, i)]);
        book.amount = static_cast<std::int32_t>(source.Between(1, 12));
        book.name = "near-even floats " + std::to_string(books.size());
        books.push_back(book);
    }
    return books;
}

// The slowest near-even float books found by hunting, before the fraction box
// and (the last) with it: every varying row's fraction must lie close to 1 at
// once, over ranges of 10^7 lead stakes and more.
const std::vector<ProfitBook> HARD_NEAR_EVEN_FLOATS = {
    {"hunted 1", {11.8876448f, 290736800.0f, 1.41325974f, 33.9681091f, 5.59110069f}, 6},
    {"hunted 2", {1.22437119f, 47.0412521f, 7.09154844f, 47.6568108f, 2.57039584e+25f}, 6},
    {"hunted 3", {1.2583915f, 12882496.0f, 26.901823f, 25.7061596f, 7.7362628f}, 6},
    {"hunted 4", {23442288.0f, 1.650581f, 6.61043072f, 5.37699652f, 17.5749321f}, 6},
    {"hunted 5", {4.99902201f, 1.51578116f, 14.2178411f, 14.305975f, 45708820.0f}, 6},
};

// Near-even books of arbitrary floats at a few dollars: no period, a rate of
// profit too small for the bracket, so only lead stakes whose fractions all
// lie in the box the window leaves are evaluated.
TEST(ProfitSearch, FractionBox) {
    std::vector<ProfitBook> books = HARD_NEAR_EVEN_FLOATS;
    for (const ProfitBook& book : SeededNearEvenFloats(300, 5)) books.push_back(book);
    EXPECT_STEPS_AT_MOST(books, 12288);
}

// Near-even float books whose first lead stake in the window lies 10^7 to
// 10^9 lead stakes into the range (or none does), so that a box or a walk that drops an
// answer skips it. The figures are the plain scan's, recorded (it takes
// seconds); the hunted books' too, the last two the slowest of a later hunt.
TEST(ProfitSearch, AnswerFarIntoTheFractionBox) {
    struct Case {
        std::array<float, RUNNER_COUNT> dividend;
        std::int32_t amount;
        bool succeeded;
        std::int32_t totalOutlay;
        std::array<std::int32_t, RUNNER_COUNT> outlay;
        std::array<std::int32_t, RUNNER_COUNT> returns;
        std::array<std::int32_t, RUNNER_COUNT> profit;
    };
    // clang-format off
    const Case cases[] = {
        {HARD_NEAR_EVEN_FLOATS[0].dividend, 6, false, 0, {0, 0, 128477527, 0, 0},
         {0, 0, 181572117, 0, 0}, {0, 0, 3, 0, 0}},
        {HARD_NEAR_EVEN_FLOATS[1].dividend, 6, false, 0, {30060619, 0, 0, 0, 0},
         {36805356, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
        {HARD_NEAR_EVEN_FLOATS[2].dividend, 6, false, 4, {}, {}, {}},
        {HARD_NEAR_EVEN_FLOATS[3].dividend, 6, false, 0, {0, 14018880, 0, 0, 0},
         {0, 23139297, 0, 0, 0}, {0, 3, 0, 0, 0}},
        {HARD_NEAR_EVEN_FLOATS[4].dividend, 6, false, 4, {}, {}, {}},
        {{0x1.b8594p+0f, 0x1.7d35c8p+3f, 0x1.d70828p+73f, 0x1.ab02f4p+3f, 0x1.ecc34ep+1f},
         11, false, 0, {1026357071, 148197463, 0, 0, 0},
         {1765448957, 1765448974, 0, 0, 0}, {8, 25, 0, 0, 0}},
        {{0x1.394ep+4f, 0x1.2dc252p+86f, 0x1.d19d36p+1f, 0x1.f0b352p+2f, 0x1.d592d8p+0f},
         10, false, 0, {77928335, 0, 419494380, 0, 831914283},
         {1525957040, 0, 1525957034, 0, 1525956999}, {48, 0, 42, 0, 7}},
        {{0x1.46532cp+53f, 0x1.b953b2p+4f, 0x1.72f95ep+3f, 0x1.611dfap+0f, 0x1.a3a1f8p+2f},
         9, false, 0, {0, 0, 0, 701542377, 0},
         {0, 0, 0, 967682058, 0}, {0, 0, 0, 6, 0}},
        {{0x1.924bd8p+0f, 0x1.1e6456p+3f, 0x1.3dcc52p+2f, 0x1.3ca0fcp+4f, 0x1.9fae68p+116f},
         12, false, 0, {528350871, 92772159, 0, 41956376, 0},
         {830287429, 830287448, 0, 830287430, 0}, {9, 28, 0, 10, 0}},
        {{0x1.912512p+3f, 0x1.c61eap+69f, 0x1.8212fep+2f, 0x1.767fep+0f, 0x1.c37acap+3f},
         11, false, 0, {0, 0, 96839740, 399331081, 0},
         {0, 0, 584176937, 584176933, 0}, {0, 0, 12, 8, 0}},
        {{0x1.78fc72p+3f, 0x1.6da74ap+0f, 0x1.be77d8p+115f, 0x1.ac17e8p+5f, 0x1.4602dap+2f},
         8, false, 0, {0, 371923385, 0, 0, 0},
         {0, 531230771, 0, 0, 0}, {0, 5, 0, 0, 0}},
        {{0x1.fd87d4p+69f, 0x1.ffdec8p+0f, 0x1.4ee2f8p+2f, 0x1.2bd182p+2f, 0x1.4fc704p+3f},
         10, false, 0, {0, 1021245923, 0, 0, 194602658},
         {0, 2041974199, 0, 0, 2041974233}, {0, 7, 0, 0, 41}},
        {{0x1.42cd0ep+1f, 0x1.257f94p+2f, 0x1.6e7d66p+1f, 0x1.a5ad5ep+42f, 0x1.ba924p+4f},
         6, false, 0, {}, {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const RunnerSheet sheet = ProfitSheet({"deep", c.dividend, c.amount});
        StakeResult scan;
        scan.succeeded = c.succeeded;
        scan.totalOutlay = c.totalOutlay;
        scan.outlay = c.outlay;
        scan.returns = c.returns;
        scan.profit = c.profit;
        const StakeResult fast = CalculateStakes(sheet);
        EXPECT_TRUE(SameResult(fast, scan)) << Describe(sheet) << "\n fast: " << Describe(fast);
    }
}

std::uint64_t StepsWith(ShortcutSet shortcuts, const std::vector<ProfitBook>& books) {
    const ShortcutsInScope scope(shortcuts);
    std::uint64_t steps = 0;
    for (const ProfitBook& book : books) steps += StepsToAnswer(ProfitSheet(book));
    return steps;
}

// Each shortcut does something: switched off, the books it is for take more
// steps (with every other shortcut on; the differential tests show that the
// figures stay the scan's). Steps on / off, measured: steady stretches 32,517
// / 1,579,444, exact rate 1,444 / 2,635, window bracket 12 / 53,978, exact
// period 29 / 1,930, near period 33 / 3,145,753, fraction box 15,260 /
// 4,539,824.
TEST(ProfitSearch, EachShortcutSavesStepsOnItsBooks) {
    std::vector<ProfitBook> even;
    for (const auto& dividend : EVEN_BOOKS) {
        for (const ProfitBook& book : AtAmounts(dividend, "even", 1, 8)) even.push_back(book);
    }
    std::vector<ProfitBook> stress;
    for (const auto& book : differential::StressBooks()) {
        stress.push_back({book.name, book.dividend, LARGEST_AMOUNT});
    }
    // Round books whose nominal profit repeats just below the window.
    const std::vector<ProfitBook> round = {{"2/4/8/16/16", {2, 4, 8, 16, 16}, 6},
                                           {"2/3/7/42", {2, 3, 7, 42}, 5}};
    const struct {
        Shortcut shortcut;
        std::vector<ProfitBook> books;
    } table[] = {
        {Shortcut::ProfitSteadyStretches, SeededNearEvenFloats(300, 5)},
        {Shortcut::ProfitExactRate, even},
        {Shortcut::ProfitWindowBracket, stress},
        {Shortcut::ProfitExactPeriod, round},
        {Shortcut::ProfitNearPeriod, SeededHairOffEven(true, 10, 2)},
        {Shortcut::ProfitFractionBox, SeededNearEvenFloats(100, 5)},
    };
    for (const auto& row : table) {
        const std::uint64_t on = StepsWith(ShortcutSet::All(), row.books);
        const std::uint64_t off = StepsWith(ShortcutSet::All().Without(row.shortcut), row.books);
        EXPECT_GT(off, on) << ShortcutName(row.shortcut);
    }
}

// The same books against the plain scan, where it is affordable.
TEST(ProfitSearch, MatchesTheScan) {
    std::vector<ProfitBook> books = SeededHairOffEven(false, 300, 3);
    for (const ProfitBook& book : SeededHairOffEven(true, 300, 4)) books.push_back(book);
    for (const ProfitBook& book : SeededNearEvenFloats(600, 6)) books.push_back(book);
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
