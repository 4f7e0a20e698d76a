// Upper limits on the steps Bet mode's fast search evaluates on the books
// where each of its shortcuts does the work, one test per shortcut: losing or
// weakening one of them leaves every result right and only takes longer, so
// these counts are what fails by its name. Counts, not times; each limit sits
// some way above today's count and far below the count without the shortcut
// (in the comments, both measured on the engine as it stands).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "stakecalc/shortcuts.h"
#include "stakecalc/stakes.h"
#include "stakecalc/step_counter.h"
#include "stress_books.h"
#include "tied_books.h"
#include "worst_books.h"

namespace stakecalc::differential {
namespace {

std::uint64_t Steps(const RunnerSheet& sheet) {
    ResetEvaluatedSteps();
    CalculateStakes(sheet);
    return EvaluatedSteps();
}

std::uint64_t WalkMoves(const std::vector<RunnerSheet>& sheets) {
    std::uint64_t moves = 0;
    for (const RunnerSheet& sheet : sheets) {
        ResetWalkMoves();
        CalculateStakes(sheet);
        moves += stakecalc::WalkMoves();
    }
    return moves;
}

std::uint64_t Steps(const std::vector<RunnerSheet>& sheets) {
    std::uint64_t steps = 0;
    for (const RunnerSheet& sheet : sheets) steps += Steps(sheet);
    return steps;
}

std::vector<RunnerSheet> EvenTwoDecimalSheets(std::int32_t amount) {
    std::vector<RunnerSheet> sheets;
    for (const auto& book : EvenTwoDecimalBooks()) {
        sheets.push_back(MakeSheet(book, amount, StakeMode::Bet));
    }
    return sheets;
}

std::vector<RunnerSheet> StressSheets(const std::string& kind, std::int32_t amount) {
    std::vector<RunnerSheet> sheets;
    for (const StressBook& book : StressBooks()) {
        if (book.name.find(kind) != std::string::npos) {
            sheets.push_back(MakeSheet(book.dividend, amount, StakeMode::Bet));
        }
    }
    return sheets;
}

// Near- and off-even books at 10^5 to 10^7, half of each.
std::vector<RunnerSheet> SeededNearAndOffEvenSheets() {
    SheetSource source(0x5eed'0009);
    std::vector<RunnerSheet> sheets;
    for (int i = 0; i < 400; ++i) {
        const auto book = i % 2 != 0 ? source.NearEvenBook() : source.OffEvenBook();
        const auto amount = static_cast<std::int32_t>(std::pow(10.0, 5.0 + 2.0 * source.Unit()));
        sheets.push_back(MakeSheet(book, amount, StakeMode::Bet));
    }
    return sheets;
}

struct Pinned {
    const char* books;
    std::vector<RunnerSheet> sheets;
    std::uint64_t limit;
};

// Every row counts some steps: a build that counted none (the uncounted
// engine linked by mistake) would pass any limit.
void ExpectWithinLimits(const std::vector<Pinned>& table, bool eachCounts = true) {
    for (const Pinned& row : table) {
        const std::uint64_t steps = Steps(row.sheets);
        EXPECT_LE(steps, row.limit) << row.books;
        if (eachCounts) {
            EXPECT_GT(steps, 0u) << row.books;
        }
    }
}

// Over-round books and exactly even ones below the total their float
// dividends need: decided before any step (0 steps; 54 and 2,149 without it).
TEST(BetSearchSteps, TotalBound) {
    std::vector<RunnerSheet> overRound = StressSheets("over-round", 1'000'000);
    for (const RunnerSheet& sheet : StressSheets("over-round", LARGEST_AMOUNT)) {
        overRound.push_back(sheet);
    }
    ExpectWithinLimits(
        {
            {"over-round stress books at 10^6 and 2^31 - 1", overRound, 10},
            {"even two-decimal books at 3 * 10^6", EvenTwoDecimalSheets(3'000'000), 100},
        },
        false);
}

// Exactly even two-decimal books at the largest amount, where a row whose
// profit per lead dollar is nil cannot make the dollar it needs from the
// fractions the other rows' denominators allow: 3,424 steps over the 529 books
// (11,026,872 without it, most of the rest left to the fraction box), 11 over
// the three of them that once took seconds (33,080 without it, left to the
// period shift).
TEST(BetSearchSteps, FractionBound) {
    const std::vector<RunnerSheet> onceSlowSheets = {
        MakeSheet({1.60f, 4.80f, 6.00f}, LARGEST_AMOUNT, StakeMode::Bet),
        MakeSheet({1.45f, 5.80f, 7.25f}, LARGEST_AMOUNT, StakeMode::Bet),
        MakeSheet({1.96f, 2.45f, 12.25f}, LARGEST_AMOUNT, StakeMode::Bet),
    };
    ExpectWithinLimits({
        {"even two-decimal books at 2^31 - 1", EvenTwoDecimalSheets(LARGEST_AMOUNT), 10'000},
        {"1.60/4.80/6.00, 1.45/5.80/7.25, 1.96/2.45/12.25 at 2^31 - 1", onceSlowSheets, 30},
    });
}

// Books a hair under even and round books with long exact periods, whose
// steps fail by the same dollar for millions of lead stakes (today 138,
// 37,073 and 42,815; without the shift, with the fraction box taking over
// after 4,096 failures, 12,353, 63,932 and 149,478).
TEST(BetSearchSteps, PeriodShift) {
    ExpectWithinLimits({
        {"under-round stress books at 10^8", StressSheets("under-round", 100'000'000), 1'000},
        {"1.08/29.7/24.75 at 115487868 (period 275)",
         {MakeSheet({1.08f, 29.7f, 24.75f}, 115'487'868, StakeMode::Bet)},
         60'000},
        {"400 seeded near- and off-even books at 10^5 to 10^7", SeededNearAndOffEvenSheets(),
         60'000},
    });
}

// Off-even books of arbitrary float dividends and books with a row whose
// profit per lead dollar is nil or negative, at large amounts: the fractions
// a profiting step needs lie in a thin box, and the walk over the rows'
// residue windows reaches the few lead stakes inside it. Today 24,300 steps
// on the two books below, 74,449 and 119,406 on the seeded ones; without the
// box 1,238,856,077, 7,603,543 and 34,811,045.
TEST(BetSearchSteps, FractionBox) {
    const std::vector<RunnerSheet> onceSlowSheets = {
        MakeSheet({11.5153008f, 1.58781397f, 4.95072269f, 12.289299f}, 1'643'703'410,
                  StakeMode::Bet),
        MakeSheet({9.86201096f, 2.49443817f, 2.00920653f}, 334'532'873, StakeMode::Bet),
    };
    ExpectWithinLimits({
        {"11.5153008/1.58781397/4.95072269/12.289299 at 1643703410, "
         "9.86201096/2.49443817/2.00920653 at 334532873",
         onceSlowSheets, 50'000},
        {"1000 seeded off-even books up to 2^31 - 1", WorstSheets(WorstFamily::BetOffEven, 1000, 9),
         300'000},
        {"1000 seeded books with a row whose P <= 0",
         WorstSheets(WorstFamily::BetRowWithoutProfit, 1000, 9), 500'000},
    });
}

// The slowest off-even books the hunts found, where each row's residue window
// alone is loose and only their intersection is thin. Listing the windows'
// common lead stakes through their lattice takes 14,441 walk moves (lines,
// planes and solves) on the three books below and 252 on the seeded ones;
// row by row (the joint walk switched off) 14,541,943 and 85,366. The steps
// evaluated do not change: both walks meet the same lead stakes.
TEST(BetSearchSteps, JointWalk) {
    const std::vector<RunnerSheet> slowest = {
        MakeSheet({7.28236628f, 5.80548859f, 2.05561972f, 15.9016333f, 7.0885148f}, 854'303'484,
                  StakeMode::Bet),
        MakeSheet({1.56355858f, 10.3651266f, 24.8187542f, 9.29308701f, 8.61645985f}, 1'749'506'146,
                  StakeMode::Bet),
        MakeSheet({11.5153008f, 1.58781397f, 4.95072269f, 12.289299f}, 1'643'703'410,
                  StakeMode::Bet),
    };
    const struct {
        const char* books;
        std::vector<RunnerSheet> sheets;
        std::uint64_t limit;
    } table[] = {
        {"the three slowest off-even books of the hunts", slowest, 1'000'000},
        {"1000 seeded off-even books up to 2^31 - 1", WorstSheets(WorstFamily::BetOffEven, 1000, 9),
         10'000},
    };
    for (const auto& row : table) {
        const std::uint64_t moves = WalkMoves(row.sheets);
        EXPECT_LE(moves, row.limit) << row.books;
        EXPECT_GT(moves, 0u) << row.books;
    }
}

// Each shortcut does something: switched off (the others on), the books it is
// for take more steps, or the walks more walk moves. Measured on / off: total
// bound 0 / 30, fraction bound 11 / 31,771, relaxation 144 / 301 moves (with
// the tied fractions on, its steps are theirs), period shift 138 / 12,353,
// fraction box 23,434 / 7,058,485, tied fractions 42,009 / 1,134,529 and sum
// windows 36,886 / 197,254 (each over its two books), joint walk 665 /
// 85,366 moves, walk budget 1,581 / 42,488 moves, class shift 39,059 /
// 125,497.
TEST(BetSearchSteps, EachShortcutSavesStepsOnItsBooks) {
    const std::vector<RunnerSheet> onceSlowEven = {
        MakeSheet({1.60f, 4.80f, 6.00f}, LARGEST_AMOUNT, StakeMode::Bet),
        MakeSheet({1.45f, 5.80f, 7.25f}, LARGEST_AMOUNT, StakeMode::Bet),
        MakeSheet({1.96f, 2.45f, 12.25f}, LARGEST_AMOUNT, StakeMode::Bet),
    };
    const struct {
        Shortcut shortcut;
        std::vector<RunnerSheet> sheets;
    } table[] = {
        {Shortcut::BetTotalBound, StressSheets("over-round", 1'000'000)},
        {Shortcut::BetFractionBound, onceSlowEven},
        // Two of its books in progression; tests/engine/bound pins the
        // others.
        {Shortcut::BetRelaxation,
         {MakeSheet(
              {0x1.d7a1eap+2f, 0x1.d7a1dep+2f, 0x1.d7a1f4p+2f, 0x1.d7a1eap+2f, 0x1.17f658p+1f},
              486'819'466, StakeMode::Bet),
          MakeSheet({0x1.80c824p+2f, 0x1.80c822p+2f, 0x1.80c81ep+2f, 0x1.80c81cp+2f, 0x1.7e723p+1f},
                    1'000'757'948, StakeMode::Bet)}},
        {Shortcut::BetPeriodShift, StressSheets("under-round", 100'000'000)},
        {Shortcut::BetFractionBox, WorstSheets(WorstFamily::BetOffEven, 100, 9)},
        // Four near ties whose answer lies far below the top (bound_hunt).
        {Shortcut::BetTiedFractions,
         {MakeSheet({0x1.345988p+3f, 0x1.345984p+3f, 0x1.34599p+3f, 0x1.345992p+3f, 0x1.b5b0fep+0f},
                    1'407'926'972, StakeMode::Bet),
          MakeSheet(
              {0x1.b6a94ep+2f, 0x1.b6a938p+2f, 0x1.b6a948p+2f, 0x1.b6a944p+2f, 0x1.33646ap+1f},
              624'453'288, StakeMode::Bet)}},
        // A row with P < 0 whose others' fractions must add up to nearly 2,
        // and one whose near tie drifts apart across every block (worst_hunt).
        {Shortcut::BetSumWindows,
         {MakeSheet(
              {0x1.169f1ap+2f, 0x1.6b041ep+2f, 0x1.958bdcp+3f, 0x1.2840e6p+1f, 0x1.8168bap+3f},
              275'772'832, StakeMode::Bet),
          MakeSheet(
              {0x1.e8af5cp+3f, 0x1.44dbfap+3f, 0x1.063f88p+3f, 0x1.9f8a4ep+0f, 0x1.46c672p+3f},
              1'460'674'714, StakeMode::Bet)}},
        {Shortcut::BetJointWalk, WorstSheets(WorstFamily::BetOffEven, 1000, 9)},
        // Near 3, 3, 4.5 and 9, each nudged, no step profits (bound_hunt):
        // 1,637 walk moves with the budget, 43,543 without.
        {Shortcut::BetWalkBudget,
         {MakeSheet({0x1.7ffff2p+1f, 0x1.80001cp+1f, 0x1.1fffe4p+2f, 0x1.20001ap+3f}, 2'069'177'307,
                    StakeMode::Bet)}},
        // 4, 3, 8, 24 and 4, each nudged, no step profits (bound_hunt).
        {Shortcut::BetClassShift,
         {MakeSheet(
             {0x1.ffffeep+1f, 0x1.80001cp+1f, 0x1.fffffap+2f, 0x1.7ffff2p+4f, 0x1.ffffe8p+1f},
             1'419'689'860, StakeMode::Bet)}},
    };
    for (const auto& row : table) {
        const auto count = [&row](ShortcutSet shortcuts) {
            const ShortcutsInScope scope(shortcuts);
            return row.shortcut == Shortcut::BetJointWalk ||
                           row.shortcut == Shortcut::BetWalkBudget ||
                           row.shortcut == Shortcut::BetRelaxation
                       ? WalkMoves(row.sheets)
                       : Steps(row.sheets);
        };
        EXPECT_GT(count(ShortcutSet::All().Without(row.shortcut)), count(ShortcutSet::All()))
            << ShortcutName(row.shortcut);
    }
}

}  // namespace
}  // namespace stakecalc::differential
