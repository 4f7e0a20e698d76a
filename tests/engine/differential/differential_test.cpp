// The fast Bet and Profit searches against the plain scans: the sheets of the
// edge-case tables, the stress books, and a seeded batch of random sheets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "differential_support.h"
#include "stress_books.h"
#include "worst_books.h"

namespace stakecalc::differential {
namespace {

TEST(DifferentialTables, EveryTableSheetInEveryMode) {
    for (const TableSheet& row : EDGE_CASE_SHEETS) {
        for (StakeMode mode : ALL_MODES) {
            EXPECT_TRUE(MatchesScan(MakeSheet(row.dividend, row.amount, mode)));
        }
    }
}

// The largest amount, where only figures beyond 32 bits can decide: sheets on
// which the scans stop within a few steps.
TEST(DifferentialTables, LargestAmountWhereTheScanIsShort) {
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    EXPECT_TRUE(MatchesScan(MakeSheet({2.0f}, most, StakeMode::Bet)));
    EXPECT_TRUE(MatchesScan(MakeSheet({9999.999f}, most, StakeMode::Bet)));
    EXPECT_TRUE(MatchesScan(MakeSheet({0.001f}, most, StakeMode::Profit)));
    EXPECT_TRUE(MatchesScan(MakeSheet({1e-30f, 2.0f}, most, StakeMode::Profit)));
}

// Amounts at which the scans finish within a second or so; a Profit scan whose
// bound lies far beyond them (a lone 9999.999 from 10^4 up) is left out.
TEST(DifferentialStress, EveryBookAtAmountsTheScanFinishes) {
    constexpr std::int64_t LONGEST_SCAN = 20'000'000;
    for (const StressBook& book : StressBooks()) {
        for (std::int32_t amount : {1, 2, 3, 7, 100, 10'000, 100'000}) {
            for (StakeMode mode : ALL_MODES) {
                const RunnerSheet sheet = MakeSheet(book.dividend, amount, mode);
                if (ScanLength(sheet) > LONGEST_SCAN) continue;
                EXPECT_TRUE(MatchesScan(sheet)) << book.name;
            }
        }
    }
}

// Books a few dozen units in the last place under even, at amounts around
// where their long runs of failing Bet steps begin: the period shift and the
// fraction bound skip most of each run, and neighbouring amounts land on
// either side of the shifts' breaks.
TEST(DifferentialSkips, NearEvenBooksAcrossTheirFailingRuns) {
    struct NearEven {
        std::array<float, RUNNER_COUNT> even;
        int ulps;  // added to the last runner
        std::int32_t amount;
    };
    const NearEven sheets[] = {
        {{2.0f, 2.0f}, 16, 1'066'596},      {{2.0f, 2.0f}, 64, 267'916},
        {{1.5f, 3.0f}, 64, 613'762},        {{1.5f, 3.0f}, 128, 299'226},
        {{2.0f, 3.0f, 6.0f}, 128, 597'035}, {{2.0f, 4.0f, 4.0f}, 64, 534'564},
        {{3.0f, 3.0f, 3.0f}, 64, 613'762},  {{3.0f, 3.0f, 3.0f}, 128, 299'226},
    };
    for (const NearEven& row : sheets) {
        std::array<float, RUNNER_COUNT> book = row.even;
        float& lastRunner = LastRunner(book);
        for (int i = 0; i < row.ulps; ++i) lastRunner = std::nextafter(lastRunner, 1e9f);
        for (double scale : {0.5, 0.8, 0.97, 1.0, 1.03, 1.25, 2.0}) {
            const auto amount = static_cast<std::int32_t>(row.amount * scale);
            EXPECT_TRUE(MatchesScan(MakeSheet(book, amount, StakeMode::Bet)));
        }
    }
}

// Books off even by amounts no small period explains, where only the bounds
// and the jumps between failing rows can skip.
TEST(DifferentialSkips, OffEvenBooks) {
    constexpr std::int64_t LONGEST_SCAN = 2'000'000;
    SheetSource source(0x5eed'0002);
    for (int compared = 0; compared < 200;) {
        const StakeMode mode = compared % 2 == 0 ? StakeMode::Bet : StakeMode::Profit;
        const auto amount = static_cast<std::int32_t>(std::pow(10.0, 1.0 + 4.5 * source.Unit()));
        const RunnerSheet sheet = MakeSheet(source.OffEvenBook(), amount, mode);
        if (ScanLength(sheet) > LONGEST_SCAN) continue;
        ++compared;
        EXPECT_TRUE(MatchesScan(sheet));
    }
}

// Every exactly even two-decimal book at amounts a scan finishes quickly: the
// fraction limits from the normalised dividends' denominators fail most of
// them outright at every amount, and the long periods of the rest shift.
TEST(DifferentialSkips, EvenTwoDecimalBooks) {
    for (const auto& book : EvenTwoDecimalBooks()) {
        for (std::int32_t amount : {1'000, 30'000}) {
            EXPECT_TRUE(MatchesScan(MakeSheet(book, amount, StakeMode::Bet)));
        }
    }
}

// The worst-case Bet families cut down to amounts the scans finish within a
// few milliseconds: the same books as the benchmark's and the step-count
// tests', where the long runs of failing steps begin.
TEST(DifferentialSkips, WorstFamiliesAtSmallerAmounts) {
    for (const WorstFamily family : WORST_FAMILIES) {
        std::vector<RunnerSheet> sheets = WorstSheets(family, 150, 0x5eed'0004);
        for (RunnerSheet& sheet : sheets) {
            if (sheet.mode == StakeMode::Bet) sheet.amount = 1 + sheet.amount % 400'000;
            if (ScanLength(sheet) > 2'000'000) continue;
            EXPECT_TRUE(MatchesScan(sheet)) << FamilyName(family);
        }
    }
}

// Off-even books from the worst-case family whose failing runs are long
// enough at their own amounts for the fraction box to walk (found by counting
// steps: each takes over 4,096), where a scan is still affordable.
TEST(DifferentialSkips, OffEvenBooksWhereTheFractionBoxWalks) {
    struct Sheet {
        std::array<float, RUNNER_COUNT> dividend;
        std::int32_t amount;
    };
    const Sheet sheets[] = {
        {{0x1.4e28e6p+1f, 0x1.ddeb98p+3f, 0x1.a5b9d2p+1f, 0x1.e47202p+2f, 0x1.17cc64p+3f},
         3'738'971},
        {{0x1.74d74ap+0f, 0x1.7a97bp+3f, 0x1.0009f4p+3f, 0.0f, 0x1.343b9ep+3f}, 25'689},
        {{0x1.31e5b2p+2f, 0x1.1261ap+2f, 0x1.275b2ap+1f, 0x1.01c864p+3f, 0.0f}, 68'230},
        {{0x1.ca9dcp+1f, 0x1.7d13b2p+1f, 0x1.8ae4a4p+3f, 0x1.29291ep+2f, 0x1.692c2ap+3f}, 425'981},
        {{0.0f, 0x1.987c7p+2f, 0x1.481d7cp+3f, 0x1.0129c2p+3f, 0x1.9c0a18p+0f}, 24'948},
        {{0x1.1945bap+2f, 0.0f, 0x1.1127cep+1f, 0x1.76fc7p+2f, 0x1.e0869p+2f}, 257'349},
        {{0x1.55408p+2f, 0x1.0bd546p+1f, 0x1.633854p+3f, 0x1.69f62p+2f, 0x1.d90df2p+3f}, 1'315'619},
        {{0x1.5ba01cp+1f, 0x1.467d1cp+3f, 0x1.98cddcp+1f, 0x1.28dcf6p+3f, 0x1.1b81a4p+3f},
         2'118'303},
        {{0x1.bb4a1ep+2f, 0x1.80e5cp+3f, 0x1.c263dep+0f, 0x1.c68cecp+2f, 0x1.f99e06p+3f}, 482'598},
        {{0x1.9f12dcp+2f, 0x1.99c9a8p+3f, 0x1.a218b6p+0f, 0x1.b90898p+3f, 0x1.822d4p+3f}, 505'476},
        {{0x1.571f82p+2f, 0x1.2ea12ap+3f, 0x1.f930e4p+1f, 0x1.a87558p+1f, 0x1.a2db4p+2f}, 119'080},
        {{0x1.3bf3ep+3f, 0x1.31df34p+3f, 0x1.9f359ep+0f, 0x1.2a6788p+3f, 0x1.c72678p+3f},
         4'495'055},
    };
    for (const Sheet& row : sheets) {
        EXPECT_TRUE(MatchesScan(MakeSheet(row.dividend, row.amount, StakeMode::Bet))) << row.amount;
    }
}

// Books of round dividends at small amounts: Profit mode's nominal profit
// repeats with a period there, often just below the window all the way to a
// far bound, and the search follows each residue's progression instead.
TEST(DifferentialSkips, RoundBooksAtSmallAmounts) {
    constexpr std::int64_t LONGEST_SCAN = 2'000'000;
    SheetSource source(0x5eed'0003);
    for (int compared = 0; compared < 1000;) {
        const auto amount = static_cast<std::int32_t>(
            source.Between(1, 3) == 1 ? source.Between(1, 400) : source.Between(1, 12));
        const RunnerSheet sheet = MakeSheet(source.RoundBook(), amount, StakeMode::Profit);
        if (ScanLength(sheet) > LONGEST_SCAN) continue;
        ++compared;
        EXPECT_TRUE(MatchesScan(sheet));
    }
}

// A few thousand of the long run's sheets, so every build tries the skips on
// sheets nobody picked.
TEST(DifferentialRandom, SeededSheets) {
    constexpr std::int64_t LONGEST_SCAN = 200'000;
    SheetSource source(0x5eed'0001);
    int compared = 0;
    while (compared < 5000) {
        const RunnerSheet sheet = source.RandomSheet(2000);
        if (ScanLength(sheet) > LONGEST_SCAN) continue;
        ++compared;
        ASSERT_TRUE(MatchesScan(sheet)) << "sheet " << compared;
    }
}

}  // namespace
}  // namespace stakecalc::differential
