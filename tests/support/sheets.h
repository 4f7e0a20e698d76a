// Sheets for comparing the fast searches with the plain scans, without the
// test framework: the tests, the benchmark and the fuzz target share them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "stakecalc/detail/stakes_internal.h"

namespace stakecalc::differential {

inline constexpr StakeMode ALL_MODES[] = {StakeMode::Bet, StakeMode::Return, StakeMode::Profit};

inline RunnerSheet MakeSheet(std::array<float, RUNNER_COUNT> dividend, std::int32_t amount,
                             StakeMode mode) {
    RunnerSheet sheet;
    sheet.dividend = dividend;
    sheet.amount = amount;
    sheet.mode = mode;
    return sheet;
}

// Exact text of a sheet: dividends as hexadecimal floats, so a failing sheet
// can be pasted back into a test as it is.
inline std::string Describe(const RunnerSheet& sheet) {
    std::ostringstream text;
    text << "mode " << static_cast<int>(sheet.mode) << ", amount " << sheet.amount << ", dividends";
    for (float dividend : sheet.dividend) text << ' ' << std::hexfloat << dividend;
    return text.str();
}

// The last row taking part, or the first row when none does: where a book
// is nudged off even.
inline float& LastRunner(std::array<float, RUNNER_COUNT>& book) {
    float* last = &book[0];
    for (float& dividend : book) {
        if (dividend > 0.0f) last = &dividend;
    }
    return *last;
}

inline bool SameResult(const StakeResult& a, const StakeResult& b) {
    return a.outlay == b.outlay && a.returns == b.returns && a.profit == b.profit &&
           a.totalOutlay == b.totalOutlay && a.succeeded == b.succeeded;
}

inline std::string Describe(const StakeResult& result) {
    std::ostringstream text;
    text << (result.succeeded ? "success" : "failure") << ", total " << result.totalOutlay;
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        text << " | " << result.outlay[row] << ' ' << result.returns[row] << ' '
             << result.profit[row];
    }
    return text.str();
}

// Lead stakes the plain scan may visit: Bet mode steps down from the amount,
// Profit mode up from its start to its bound. Used to keep the reference quick.
inline std::int64_t ScanLength(const RunnerSheet& sheet) {
    if (sheet.amount <= 0) return 0;
    switch (sheet.mode) {
        case StakeMode::Bet:
            return sheet.amount;
        case StakeMode::Profit: {
            const detail::ProfitSearch search = detail::FindProfitSearch(
                sheet, PrepareStakeBasis(sheet), FindLowestDividend(sheet));
            return search.last < search.start ? 0 : search.last - search.start + 1;
        }
        default:
            return 0;
    }
}

struct TableSheet {
    std::array<float, RUNNER_COUNT> dividend;
    std::int32_t amount;
};

// The sheets of the modes' edge-case tables and of the mended faults, without
// their figures: the differential tests run each in every mode and the fuzz
// seeds start from them. The engine's own tests keep their copies beside the
// figures each sheet must give, an independent statement of what is right.
inline constexpr TableSheet EDGE_CASE_SHEETS[] = {
    {{2.5f, 4.0f, 6.0f}, 100},
    {{3.0f, 5.0f}, 100},
    {{2.0f}, 100},
    {{2.3f}, 23},
    {{2.5f, 0.0f, 4.0f, -3.0f, 6.0f}, 100},
    {{2.0f, 2.0f}, 100},
    {{1.5f, 1.5f}, 100},
    {{0.5f}, 100},
    {{2.5f, 4.0f, 6.0f}, 0},
    {{10000.0f}, 100},
    {{}, 100},
    {{}, 0},
    {{}, -5},
    {{2.5f, 4.0f, 6.0f}, -100},
    {{1.5f, 1.5f}, -100},
    {{2.0f}, 1},
    {{2.5f, 4.0f}, 13},
    {{3.0f, 5.0f}, 3},
    {{3.0f, 5.0f}, 2},
    {{2.5f, 4.0f, 6.0f}, 5},
    {{10.0f, 10.0f, 10.0f}, 100},
    {{10.0f, 10.0f, 10.0f}, 101},
    {{3.3f, 4.4f}, 50},
    {{2.0f}, 2},
    {{2.0f}, 3},
    {{2.0f}, 4},
    {{-1.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()},
     100},
    {{2.5f, std::numeric_limits<float>::infinity(), 6.0f},
     100},  // what a dividend text of 1e39 gives
    {{std::numeric_limits<float>::infinity()}, 1},
    {{2.5f, 4.0f, 6.0f}, std::numeric_limits<std::int32_t>::min()},
    {{2.0f}, std::numeric_limits<std::int32_t>::min()},
};

// SplitMix64: the same sequence on every platform and standard library.
class SheetSource {
public:
    explicit SheetSource(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // Uniform in [lo, hi]; the slight bias of the modulus does not matter here.
    std::int64_t Between(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

    // A tote dividend: 1.01 to 100 with two decimals, or with one.
    float ToteDividend() {
        const std::int64_t cents = Between(101, 10000);
        const std::int64_t rounded = Between(0, 1) == 0 ? cents : (cents + 5) / 10 * 10;
        return static_cast<float>(static_cast<double>(rounded) / 100.0);
    }

    // Values a dividend box can hold that no bettor types.
    float OddDividend() {
        static constexpr float odd[] = {0.0f,
                                        -0.0f,
                                        -2.5f,
                                        -1e30f,
                                        std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        std::numeric_limits<float>::denorm_min(),
                                        std::numeric_limits<float>::min(),
                                        1e-30f,
                                        0.001f,
                                        0.5f,
                                        0.999f,
                                        1.0f,
                                        1.0000001f,
                                        9999.999f,
                                        10000.0f,
                                        65536.0f,
                                        1e7f,
                                        1e10f,
                                        1e20f,
                                        1e30f,
                                        std::numeric_limits<float>::max()};
        return odd[Between(0, std::size(odd) - 1)];
    }

    float AnyBits() {
        const auto bits = static_cast<std::uint32_t>(Next());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Books that sum to 1 over their dividends, nudged a few units in the last
    // place either way (or some hundreds, which brings the long runs of
    // failing steps down to amounts a scan finishes quickly): the sheets where
    // skipping is hardest to get right.
    std::array<float, RUNNER_COUNT> NearEvenBook() {
        static constexpr std::array<float, RUNNER_COUNT> even[] = {{2.0f, 2.0f},
                                                                   {1.5f, 3.0f},
                                                                   {2.0f, 3.0f, 6.0f},
                                                                   {2.0f, 4.0f, 4.0f},
                                                                   {3.0f, 3.0f, 3.0f},
                                                                   {4.0f, 4.0f, 4.0f, 4.0f},
                                                                   {5.0f, 5.0f, 5.0f, 5.0f, 5.0f},
                                                                   {1.25f, 5.0f},
                                                                   {2.5f, 2.5f, 5.0f},
                                                                   {2.0f, 4.0f, 8.0f, 8.0f}};
        std::array<float, RUNNER_COUNT> book = even[Between(0, std::size(even) - 1)];
        const bool far = Between(0, 2) == 0;
        for (float& dividend : book) {
            if (dividend == 0.0f) continue;
            std::int64_t steps = Between(-3, 3);
            if (far) steps = (Between(0, 1) == 0 ? 1 : -1) * (std::int64_t{1} << Between(4, 8));
            for (; steps != 0; steps += steps > 0 ? -1 : 1) {
                dividend = std::nextafter(dividend, steps > 0 ? 1e9f : 0.0f);
            }
        }
        return book;
    }

    // A book of arbitrary dividends whose last runner brings the sum of
    // 1 / dividend to within 10^-3 to 10^-9 of 1, mostly under: off even by
    // amounts no small period explains.
    std::array<float, RUNNER_COUNT> OffEvenBook() {
        for (;;) {
            std::array<float, RUNNER_COUNT> book{};
            const std::int64_t runners = Between(2, RUNNER_COUNT);
            double inverseSum = 0.0;
            for (std::int64_t row = 0; row + 1 < runners; ++row) {
                book[row] = static_cast<float>(1.0 + 3.0 * static_cast<double>(runners) * Unit());
                inverseSum += 1.0 / book[row];
            }
            double offset = std::pow(10.0, -3.0 - 6.0 * Unit());
            if (Between(0, 3) == 0) offset = -offset;
            const double rest = 1.0 - offset - inverseSum;
            if (rest <= 0.0) continue;
            book[runners - 1] = static_cast<float>(1.0 / rest);
            for (int row = RUNNER_COUNT - 1; row > 0; --row) {
                std::swap(book[row], book[Between(0, row)]);
            }
            return book;
        }
    }

    // A book of dividends with few binary digits (2.5, 3, 4, 64, ...), some of
    // them huge, or an even book of them with a large dividend sum: normalised
    // dividends with small denominators, whose steps repeat exactly with a
    // period, and bounds far out at small amounts.
    std::array<float, RUNNER_COUNT> RoundBook() {
        static constexpr std::array<float, RUNNER_COUNT> even[] = {
            {2.0f, 4.0f, 8.0f, 16.0f, 16.0f}, {3.0f, 3.0f, 6.0f, 12.0f, 12.0f},
            {2.0f, 3.0f, 7.0f, 42.0f},        {2.0f, 3.0f, 12.0f, 12.0f},
            {2.0f, 4.0f, 5.0f, 20.0f},        {2.0f, 5.0f, 5.0f, 10.0f},
            {2.0f, 3.0f, 9.0f, 18.0f},        {2.0f, 4.0f, 6.0f, 12.0f},
            {2.0f, 3.0f, 10.0f, 15.0f},       {2.0f, 6.0f, 6.0f, 6.0f}};
        static constexpr float round[] = {1.25f, 1.5f,   2.0f,   2.5f,  3.0f,  4.0f,   5.0f,
                                          6.0f,  7.0f,   8.0f,   10.0f, 12.0f, 16.0f,  20.0f,
                                          24.0f, 32.0f,  48.0f,  64.0f, 96.0f, 128.0f, 256.0f,
                                          1e3f,  1024.f, 4096.f, 1e5f,  1e6f,  1e30f};
        if (Between(0, 1) == 0) return even[Between(0, std::size(even) - 1)];
        std::array<float, RUNNER_COUNT> book{};
        const std::int64_t runners = Between(1, RUNNER_COUNT);
        for (std::int64_t row = 0; row < runners; ++row) {
            book[row] = round[Between(0, std::size(round) - 1)];
        }
        return book;
    }

    double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }

    RunnerSheet RandomSheet(std::int32_t largestAmount) {
        RunnerSheet sheet;
        const std::int64_t kind = Between(0, 99);
        if (kind < 10) {
            sheet.dividend = NearEvenBook();
        } else if (kind < 15) {
            sheet.dividend = RoundBook();
        } else if (kind < 20) {
            sheet.dividend = OffEvenBook();
        } else {
            const std::int64_t runners = Between(1, RUNNER_COUNT);
            for (int row = 0; row < RUNNER_COUNT; ++row) {
                if (Between(1, RUNNER_COUNT) > runners) continue;
                const std::int64_t source = Between(0, 99);
                sheet.dividend[row] = source < 80   ? ToteDividend()
                                      : source < 90 ? OddDividend()
                                      : source < 95 ? static_cast<float>(Between(1, 100000)) / 7.0f
                                                    : AnyBits();
            }
        }
        for (int row = RUNNER_COUNT - 1; row > 0; --row) {  // the rows taking part anywhere
            std::swap(sheet.dividend[row], sheet.dividend[Between(0, row)]);
        }
        const std::int64_t size = Between(0, 99);
        sheet.amount = static_cast<std::int32_t>(size < 5    ? Between(-5, 0)
                                                 : size < 25 ? Between(1, 12)
                                                             : Between(1, largestAmount));
        sheet.mode = ALL_MODES[Between(0, 2)];
        return sheet;
    }

private:
    std::uint64_t state_;
};

}  // namespace stakecalc::differential
