// Tote sheets timed side by side on this engine and on an older one linked
// into the same program (bench/compare-1b1a90e.sh builds it): two-decimal
// dividends, two to five runners, amounts $10 to $2,500. Each sheet is timed
// once on each engine, in turns, and the figures must agree.
//   tote_compare [SHEETS [ROUNDS]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "stakecalc/stakes.h"

extern "C" void CalculateNew(const void* sheet, void* result);
extern "C" void CalculateOld(const void* sheet, void* result);

namespace {

using stakecalc::RunnerSheet;
using stakecalc::StakeMode;
using stakecalc::StakeResult;
using Entry = void (*)(const void*, void*);

std::vector<RunnerSheet> ToteSheets(StakeMode mode, long count, unsigned seed) {
    std::mt19937_64 random(seed);
    const auto between = [&random](long lo, long hi) {
        return std::uniform_int_distribution<long>(lo, hi)(random);
    };
    std::vector<RunnerSheet> sheets;
    for (long i = 0; i < count; ++i) {
        RunnerSheet sheet;
        const long runners = between(2, 5);
        for (long row = 0; row < runners; ++row) {
            sheet.dividend[row] =
                static_cast<float>(static_cast<double>(between(101, 10000)) / 100.0);
        }
        sheet.amount = static_cast<std::int32_t>(between(10, 2500));
        sheet.mode = mode;
        sheets.push_back(sheet);
    }
    return sheets;
}

double TimeOnce(Entry entry, const RunnerSheet& sheet, StakeResult& result) {
    const auto begin = std::chrono::steady_clock::now();
    entry(&sheet, &result);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - begin).count();
}

// Eight sheets timed together, in turn on each engine: a finer clock than one
// sheet's time, whose granularity (about 10 ns here) is a good part of it.
constexpr std::size_t BATCH = 8;

double TimeBatch(Entry entry, const RunnerSheet* sheets, StakeResult* results) {
    const auto begin = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < BATCH; ++i) entry(&sheets[i], &results[i]);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - begin).count() / BATCH;
}

double Median(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

bool Same(const StakeResult& a, const StakeResult& b) {
    return a.succeeded == b.succeeded &&
           (!a.succeeded || (a.outlay == b.outlay && a.returns == b.returns &&
                             a.profit == b.profit && a.totalOutlay == b.totalOutlay));
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 300000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const StakeMode modes[] = {StakeMode::Bet, StakeMode::Return, StakeMode::Profit};
    const char* names[] = {"Bet", "Return", "Profit"};
    int differences = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int m = 0; m < 3; ++m) {
            const auto sheets = ToteSheets(modes[m], count, 1000u * round + m);
            std::vector<double> now;
            std::vector<double> before;
            for (const RunnerSheet& sheet : sheets) {
                StakeResult fresh;
                StakeResult old;
                // Alternating which goes first keeps caches from favouring one.
                if (now.size() % 2 == 0) {
                    now.push_back(TimeOnce(CalculateNew, sheet, fresh));
                    before.push_back(TimeOnce(CalculateOld, sheet, old));
                } else {
                    before.push_back(TimeOnce(CalculateOld, sheet, old));
                    now.push_back(TimeOnce(CalculateNew, sheet, fresh));
                }
                // The total shown changed on purpose where the running sum rounds.
                if (!Same(fresh, old)) ++differences;
            }
            std::vector<double> nowBatches;
            std::vector<double> beforeBatches;
            for (std::size_t i = 0; i + BATCH <= sheets.size(); i += BATCH) {
                StakeResult results[BATCH];
                if (i % (2 * BATCH) == 0) {
                    nowBatches.push_back(TimeBatch(CalculateNew, &sheets[i], results));
                    beforeBatches.push_back(TimeBatch(CalculateOld, &sheets[i], results));
                } else {
                    beforeBatches.push_back(TimeBatch(CalculateOld, &sheets[i], results));
                    nowBatches.push_back(TimeBatch(CalculateNew, &sheets[i], results));
                }
            }
            const double a = Median(now);
            const double b = Median(before);
            const double c = Median(nowBatches);
            const double d = Median(beforeBatches);
            std::printf(
                "round %d %-6s median per sheet: now %4.0f ns, 1b1a90e %4.0f ns, ratio %.2f; "
                "per sheet in batches of %zu: now %5.1f ns, 1b1a90e %5.1f ns, ratio %.2f\n",
                round, names[m], a, b, a / b, BATCH, c, d, c / d);
        }
    }
    std::printf("sheets whose figures differ: %d\n", differences);
    return differences == 0 ? 0 : 1;
}
