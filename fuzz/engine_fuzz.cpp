// libFuzzer target: any bytes become a sheet, and the fast calculation must
// give exactly what the plain scans give. Any difference aborts with the sheet.
//
// Layout (missing bytes read as 0): mode, amount (4 bytes), five dividends
// (4 bytes each), style. Style bit r makes row r's four bytes a tote dividend
// of 1.01 to 100 with two decimals, nudged by a few units in the last place;
// otherwise they are the float's own bits, NaN, infinity and subnormals
// included. Style bit 5 keeps the amount as it is; otherwise it is brought
// within ±5000. Sheets whose plain scan could be longer than LONGEST_FUZZED_SCAN
// lead stakes are left out so that each run stays quick. fuzz_seeds writes
// the starting corpus in this layout.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_layout.h"
#include "sheets.h"

namespace {

using namespace stakecalc;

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
    if (differential::ScanLength(sheet) > LONGEST_FUZZED_SCAN)
        return -1;  // not worth keeping in the corpus

    const StakeResult fast = CalculateStakes(sheet);
    const StakeResult scan = CalculateStakesByScan(sheet);
    if (!differential::SameResult(fast, scan)) {
        std::fprintf(stderr, "difference: %s\n  fast: %s\n  scan: %s\n",
                     differential::Describe(sheet).c_str(), differential::Describe(fast).c_str(),
                     differential::Describe(scan).c_str());
        std::abort();
    }
    return 0;
}
