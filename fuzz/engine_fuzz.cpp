// libFuzzer target: any bytes become a sheet, and the fast calculation must
// give exactly what the plain scans give. Any difference aborts with the sheet.
//
// Layout (missing bytes read as 0): mode, amount (4 bytes), five dividends
// (4 bytes each), style. Style bit r makes row r's four bytes a tote dividend
// of 1.01 to 100 with two decimals, nudged by a few units in the last place;
// otherwise they are the float's own bits, NaN, infinity and subnormals
// included. Style bit 5 keeps the amount as it is; otherwise it is brought
// within ±5000. Sheets whose plain scan could be longer than LONGEST_SCAN lead
// stakes are left out so that each run stays quick.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stakecalc/stakes.h"

namespace {

using namespace stakecalc;

constexpr double LONGEST_SCAN = 20'000;

std::uint32_t Word(const std::uint8_t* data, std::size_t size, std::size_t at) {
    std::uint8_t bytes[4] = {};
    for (std::size_t i = 0; i < 4 && at + i < size; ++i) bytes[i] = data[at + i];
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

float ToteDividend(std::uint32_t word) {
    const std::uint32_t cents = 101 + (word & 0xffff) % 9900;
    float dividend = static_cast<float>(cents / 100.0);
    const int nudge = static_cast<int>((word >> 16) % 7) - 3;
    for (int i = 0; i < std::abs(nudge); ++i) {
        dividend = std::nextafter(dividend, nudge > 0 ? 1e9f : 0.0f);
    }
    return dividend;
}

// The most lead stakes the plain scan may visit on this sheet.
double ScanLength(const RunnerSheet& sheet) {
    if (sheet.amount <= 0) return 0;
    if (sheet.mode == StakeMode::Bet) return sheet.amount;
    if (sheet.mode != StakeMode::Profit) return 0;
    const float lowest = FindLowestDividend(sheet);
    const float sum = PrepareStakeBasis(sheet).dividendSum;
    const double start = std::floor(sheet.amount / static_cast<double>(lowest));
    const double bound = static_cast<float>(static_cast<double>(static_cast<float>(sheet.amount)) *
                                            sum * PROFIT_SEARCH_FACTOR);
    return std::min(bound, 2147483647.0) - start;
}

void Report(const char* side, const StakeResult& result) {
    std::fprintf(stderr, "  %s: %s, total %d |", side, result.succeeded ? "success" : "failure",
                 result.totalOutlay);
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        std::fprintf(stderr, " %d %d %d |", result.outlay[row], result.returns[row],
                     result.profit[row]);
    }
    std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t mode = size > 0 ? data[0] : 0;
    const std::uint8_t style = size > 25 ? data[25] : 0;
    RunnerSheet sheet;
    sheet.mode = static_cast<StakeMode>(mode % 4);  // 3: a mode outside the three
    std::int32_t amount;
    const std::uint32_t amountBits = Word(data, size, 1);
    std::memcpy(&amount, &amountBits, sizeof amount);
    sheet.amount = (style & 0x20) != 0 ? amount : amount % 5001;
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        const std::uint32_t word = Word(data, size, 5 + 4 * static_cast<std::size_t>(row));
        if ((style >> row & 1) != 0) {
            sheet.dividend[row] = ToteDividend(word);
        } else {
            std::memcpy(&sheet.dividend[row], &word, sizeof word);
        }
    }
    if (ScanLength(sheet) > LONGEST_SCAN) return -1;  // not worth keeping in the corpus

    const StakeResult fast = CalculateStakes(sheet);
    const StakeResult scan = CalculateStakesByScan(sheet);
    if (fast.outlay != scan.outlay || fast.returns != scan.returns || fast.profit != scan.profit ||
        fast.totalOutlay != scan.totalOutlay || fast.succeeded != scan.succeeded) {
        std::fprintf(stderr, "difference: mode %d, amount %d, dividends", mode % 4, sheet.amount);
        for (float dividend : sheet.dividend) std::fprintf(stderr, " %a", dividend);
        std::fprintf(stderr, "\n");
        Report("fast", fast);
        Report("scan", scan);
        std::abort();
    }
    return 0;
}
