// Books with two tied rows, for the relaxation's tests: the rows a few units
// in the last place apart (an exact tie of normalised dividends when the
// nudge is 0) and the last row closing the book to within 10^-2 to 10^-6 of
// even, mostly under.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sheets.h"

namespace stakecalc::differential {

inline std::array<float, RUNNER_COUNT> TiedBook(SheetSource& random) {
    for (;;) {
        std::array<float, RUNNER_COUNT> book{};
        const std::int64_t runners = random.Between(3, RUNNER_COUNT);
        book[0] = static_cast<float>(1.5 + 2.0 * static_cast<double>(runners) * random.Unit());
        book[1] = book[0];
        for (std::int64_t steps = random.Between(-4, 4); steps != 0; steps += steps > 0 ? -1 : 1) {
            book[1] = std::nextafter(book[1], steps > 0 ? 1e9f : 0.0f);
        }
        double inverseSum = 1.0 / book[0] + 1.0 / book[1];
        for (std::int64_t row = 2; row + 1 < runners; ++row) {
            book[row] =
                static_cast<float>(1.5 + 3.0 * static_cast<double>(runners) * random.Unit());
            inverseSum += 1.0 / book[row];
        }
        double offset = std::pow(10.0, -2.0 - 4.0 * random.Unit());
        if (random.Between(0, 3) == 0) offset = -offset;
        const double rest = 1.0 - offset - inverseSum;
        if (rest <= 0.0) continue;
        book[runners - 1] = static_cast<float>(1.0 / rest);
        return book;
    }
}

inline std::array<float, RUNNER_COUNT> NudgedEvenSmallBook(SheetSource& random) {
    static constexpr std::array<float, RUNNER_COUNT> even[] = {
        {4.0f, 3.0f, 8.0f, 24.0f, 4.0f}, {2.0f, 4.0f, 8.0f, 8.0f},
        {3.0f, 3.0f, 6.0f, 6.0f},        {2.0f, 6.0f, 6.0f, 6.0f},
        {4.0f, 4.0f, 4.0f, 4.0f},        {2.5f, 2.5f, 5.0f},
        {3.0f, 4.0f, 12.0f, 0.0f, 0.0f}, {4.0f, 6.0f, 12.0f, 4.0f},
        {3.0f, 3.0f, 4.5f, 9.0f},        {1.5f, 6.0f, 6.0f}};
    std::array<float, RUNNER_COUNT> book = even[random.Between(0, std::size(even) - 1)];
    const bool alike = random.Between(0, 1) == 0;
    std::array<std::int64_t, RUNNER_COUNT> nudge{};
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        nudge[row] = random.Between(-16, 16);
        for (int earlier = 0; alike && earlier < row; ++earlier) {
            if (book[earlier] == book[row]) nudge[row] = nudge[earlier];
        }
    }
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        if (book[row] == 0.0f) continue;
        for (std::int64_t steps = nudge[row]; steps != 0; steps += steps > 0 ? -1 : 1) {
            book[row] = std::nextafter(book[row], steps > 0 ? 1e9f : 0.0f);
        }
    }
    return book;
}

// Even books of small whole and half dividends, each nudged a few units in the
// last place, and equal dividends nudged alike half the time (a tie): the
// family of the sheet that took seconds at 2^31 - 1. Only books left under
// even are kept: the others never profit and are decided at once.
inline std::array<float, RUNNER_COUNT> EvenSmallBook(SheetSource& random) {
    for (;;) {
        const std::array<float, RUNNER_COUNT> book = NudgedEvenSmallBook(random);
        double inverseSum = 0.0;
        for (float dividend : book) {
            if (dividend > 0.0f) inverseSum += 1.0 / dividend;
        }
        if (inverseSum < 1.0) return book;
    }
}

// Even books whose shares are whole parts of one small total (2/7, 5/14 and
// 5/14: dividends 3.5, 2.8, 2.8), so that the ratios of the dividends have
// entries beyond the relaxation's 3 and most dividends are not floats; each
// dividend nudged up to 16 units in the last place, kept under even.
inline std::array<float, RUNNER_COUNT> EvenMixedBook(SheetSource& random) {
    for (;;) {
        std::array<float, RUNNER_COUNT> book{};
        const std::int64_t runners = random.Between(3, RUNNER_COUNT);
        const std::int64_t total = random.Between(runners + 2, 60);
        std::int64_t left = total;
        double inverseSum = 0.0;
        for (std::int64_t row = 0; row < runners; ++row) {
            const std::int64_t part =
                row + 1 == runners ? left : random.Between(1, left - (runners - row - 1));
            left -= part;
            float dividend =
                static_cast<float>(static_cast<double>(total) / static_cast<double>(part));
            for (std::int64_t steps = random.Between(-16, 16); steps != 0;
                 steps += steps > 0 ? -1 : 1) {
                dividend = std::nextafter(dividend, steps > 0 ? 1e9f : 0.0f);
            }
            book[row] = dividend;
            inverseSum += 1.0 / dividend;
        }
        if (inverseSum < 1.0) return book;
    }
}

// The two sheets of this family that took seconds and tens of milliseconds
// before the relaxation: one with two rows of one normalised dividend at
// 2^31 - 1, one whose three near-tied rows close the book just under even.
inline RunnerSheet TiedEvenSheet() {
    return MakeSheet({3.99999952f, 3.00000024f, 8.00000381f, 24.0000076f, 3.99999928f},
                     std::numeric_limits<std::int32_t>::max(), StakeMode::Bet);
}

inline RunnerSheet NearTiedSheet() {
    return MakeSheet({9.31076431f, 9.31076145f, 9.31076622f, 0.0f, 1.47537947f}, 9'619'370,
                     StakeMode::Bet);
}

}  // namespace stakecalc::differential
