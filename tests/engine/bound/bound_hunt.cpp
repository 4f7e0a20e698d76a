// A hunt for slow Bet sheets in the families built from the relaxation's
// weakest points (docs/search-bound.md): times CalculateStakes on seeded
// sheets on several threads, prints the spread and the slowest sheets, and
// checks the slowest against the plain scan. A benchmark, not a test.
//   bound_hunt FAMILY SHEETS [THREADS [SEED [CHECKED]]]
// FAMILY: even-small, even-mixed, tied, tied-far, near-tied-close.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sheet_hunt.h"
#include "sheets.h"
#include "tied_books.h"

namespace {

using namespace stakecalc;
using namespace stakecalc::differential;

// k rows a few units in the last place from one dividend and one more row
// closing the book to within 10^-9 to 10^-5 of even, either side.
std::array<float, RUNNER_COUNT> NearTiedCloseBook(SheetSource& random) {
    for (;;) {
        std::array<float, RUNNER_COUNT> book{};
        const std::int64_t tied = random.Between(2, RUNNER_COUNT - 1);
        const auto common =
            static_cast<float>(static_cast<double>(tied) + 1.0 + 12.0 * random.Unit());
        double inverseSum = 0.0;
        for (std::int64_t row = 0; row < tied; ++row) {
            float dividend = common;
            for (std::int64_t steps = random.Between(-8, 8); steps != 0;
                 steps += steps > 0 ? -1 : 1) {
                dividend = std::nextafter(dividend, steps > 0 ? 1e9f : 0.0f);
            }
            book[row] = dividend;
            inverseSum += 1.0 / dividend;
        }
        double offset = std::pow(10.0, -5.0 - 4.0 * random.Unit());
        if (random.Between(0, 1) == 0) offset = -offset;
        const double rest = 1.0 - offset - inverseSum;
        if (rest <= 0.0) continue;
        book[tied] = static_cast<float>(1.0 / rest);
        return book;
    }
}

// TiedBook with the twin 2^6 to 2^12 units in the last place away: relations
// with many values of w, which the relaxation may drop.
std::array<float, RUNNER_COUNT> TiedFarBook(SheetSource& random) {
    std::array<float, RUNNER_COUNT> book = TiedBook(random);
    const double factor =
        1.0 + std::ldexp((random.Between(0, 1) == 0 ? 1.0 : -1.0), -23 + random.Between(6, 12));
    book[1] = static_cast<float>(book[0] * factor);
    return book;
}

using BookDraw = std::array<float, RUNNER_COUNT> (*)(SheetSource&);

BookDraw DrawFor(const std::string& family) {
    if (family == "even-small") return EvenSmallBook;
    if (family == "even-mixed") return EvenMixedBook;
    if (family == "tied") return TiedBook;
    if (family == "tied-far") return TiedFarBook;
    if (family == "near-tied-close") return NearTiedCloseBook;
    return nullptr;
}

// Half uniform up to 2^31 - 1, half spread over the logarithm.
std::int32_t Amount(SheetSource& random) {
    if (random.Between(0, 1) == 0) {
        return static_cast<std::int32_t>(random.Between(1, std::int64_t{2147483647}));
    }
    const double amount = std::floor(std::exp(std::log(2147483647.0) * random.Unit()));
    return static_cast<std::int32_t>(std::clamp(amount, 1.0, 2147483647.0));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bound_hunt FAMILY SHEETS [THREADS [SEED [CHECKED]]]\n");
        return 2;
    }
    const BookDraw draw = DrawFor(argv[1]);
    const long long sheets = std::atoll(argv[2]);
    const int threads = argc > 3 ? std::atoi(argv[3]) : 3;
    const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 7;
    const int checked = argc > 5 ? std::atoi(argv[5]) : 3;
    if (draw == nullptr || sheets < 1 || threads < 1) {
        std::fprintf(stderr, "bad arguments\n");
        return 2;
    }
    const HuntTimes hunt = Hunt(sheets, threads, 1, [&](int t) {
        return [draw, random = SheetSource(seed * 1000 + static_cast<std::uint64_t>(t))](
                   long long) mutable {
            const std::array<float, RUNNER_COUNT> book = draw(random);
            return DrawnSheet{MakeSheet(book, Amount(random), StakeMode::Bet), 0};
        };
    });
    PrintSpread(argv[1], hunt.all);
    int rank = 0;
    for (const RetimedSheet& slow : Retime(hunt.slowest)) {
        std::string check;
        if (rank++ < checked) {
            check = SameResult(CalculateStakes(slow.sheet), CalculateStakesByScan(slow.sheet))
                        ? "  same as the scan"
                        : "  DIFFERS FROM THE SCAN";
        }
        std::printf("%12.0f ns (first %.0f ns)  %s%s\n", slow.ns, slow.firstNs,
                    Describe(slow.sheet).c_str(), check.c_str());
    }
    return 0;
}
