// The long differential run: seeded random sheets, as many as
// STAKECALC_DIFFERENTIAL_SHEETS asks (a reduced default keeps CI quick), with
// STAKECALC_DIFFERENTIAL_SEED to try other sheets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "differential_support.h"
#include "worst_books.h"

namespace stakecalc::differential {
namespace {

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    return *end == '\0' ? value : fallback;
}

const std::uint64_t SHEETS = FromEnvironment("STAKECALC_DIFFERENTIAL_SHEETS", 20'000);
const std::uint64_t SEED = FromEnvironment("STAKECALC_DIFFERENTIAL_SEED", 0x5eed'1000);

// Amounts up to 2000 keep each scan within a few thousand steps; the rare sheet
// whose Profit bound still lies far out (a huge dividend) is counted, not run.
TEST(DifferentialLong, RandomSheets) {
    constexpr std::int64_t LONGEST_SCAN = 200'000;
    SheetSource source(SEED);
    std::uint64_t compared = 0;
    std::uint64_t skipped = 0;
    while (compared < SHEETS) {
        const RunnerSheet sheet = source.RandomSheet(2000);
        if (ScanLength(sheet) > LONGEST_SCAN) {
            ++skipped;
            continue;
        }
        ++compared;
        ASSERT_TRUE(MatchesScan(sheet)) << "sheet " << compared << ", seed " << SEED;
    }
    std::printf("%llu random sheets matched the scans (%llu with a longer scan left out)\n",
                static_cast<unsigned long long>(compared),
                static_cast<unsigned long long>(skipped));
}

// Near-even and off-even books only reach their long runs of failing steps at
// larger amounts, where the bounds no longer fail them outright.
TEST(DifferentialLong, NearEvenBooksAtLargerAmounts) {
    constexpr std::int64_t LONGEST_SCAN = 2'000'000;
    SheetSource source(SEED ^ 0x9e37);
    std::uint64_t compared = 0;
    while (compared < SHEETS / 100 + 10) {
        RunnerSheet sheet;
        sheet.dividend = source.Between(0, 1) == 0 ? source.NearEvenBook() : source.OffEvenBook();
        sheet.amount = static_cast<std::int32_t>(std::pow(10.0, 3.0 + 3.3 * source.Unit()));
        sheet.mode = source.Between(0, 1) == 0 ? StakeMode::Bet : StakeMode::Profit;
        if (ScanLength(sheet) > LONGEST_SCAN) continue;
        ++compared;
        ASSERT_TRUE(MatchesScan(sheet)) << "near-even sheet " << compared << ", seed " << SEED;
    }
}

// The worst-case families at their own amounts, up to 2147483647, where one
// Bet scan takes up to 40 s: SHEETS / 10000 per family, and the sheets that
// once took seconds. The scans' length grows with SHEETS too (5000 lead
// stakes a sheet, so the reduced default leaves out those above 10^8 and
// STAKECALC_DIFFERENTIAL_SHEETS=500000 runs every one); each left out is
// counted.
TEST(DifferentialLong, WorstFamiliesSampled) {
    const auto perFamily = static_cast<int>(SHEETS / 10000 + 1);
    const auto longestScan = static_cast<std::int64_t>(SHEETS * 5000);
    int compared = 0;
    int skipped = 0;
    std::vector<RunnerSheet> sheets;
    for (const WorstFamily family : WORST_FAMILIES) {
        for (const RunnerSheet& sheet : WorstSheets(family, perFamily, SEED))
            sheets.push_back(sheet);
    }
    for (const NamedSheet& hard : HardSheets()) sheets.push_back(hard.sheet);
    for (const RunnerSheet& sheet : sheets) {
        if (ScanLength(sheet) > longestScan) {
            ++skipped;
            continue;
        }
        ++compared;
        EXPECT_TRUE(MatchesScan(sheet)) << "seed " << SEED;
    }
    std::printf("%d worst-case sheets matched the scans (%d with a longer scan left out)\n",
                compared, skipped);
}

}  // namespace
}  // namespace stakecalc::differential
