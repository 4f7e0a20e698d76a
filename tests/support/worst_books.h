// The families of sheets on which the fast searches have the least to go on,
// seeded so that the step-count tests, the differential tests, the benchmark
// and the fuzz seeds all see the same books. No test framework.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "sheets.h"

namespace stakecalc::differential {

inline constexpr std::int32_t LARGEST_AMOUNT = std::numeric_limits<std::int32_t>::max();

struct NamedSheet {
    std::string name;
    RunnerSheet sheet;
};

// Sheets that took seconds, or tenths of a second, before the searches' worst
// cases were closed.
inline std::vector<NamedSheet> HardSheets() {
    const auto bet = [](std::array<float, RUNNER_COUNT> book, std::int32_t amount) {
        return MakeSheet(book, amount, StakeMode::Bet);
    };
    const auto profit = [](std::array<float, RUNNER_COUNT> book, std::int32_t amount) {
        return MakeSheet(book, amount, StakeMode::Profit);
    };
    return {
        {"bet 2147483647: 1.60 4.80 6.00", bet({1.60f, 4.80f, 6.00f}, LARGEST_AMOUNT)},
        {"bet 1000000000: 1.60 4.80 6.00", bet({1.60f, 4.80f, 6.00f}, 1'000'000'000)},
        {"bet 200000000: 1.60 4.80 6.00", bet({1.60f, 4.80f, 6.00f}, 200'000'000)},
        {"bet 2147483647: 1.45 5.80 7.25", bet({1.45f, 5.80f, 7.25f}, LARGEST_AMOUNT)},
        {"bet 2147483647: 1.96 2.45 12.25", bet({1.96f, 2.45f, 12.25f}, LARGEST_AMOUNT)},
        {"bet 1749506146: 1.56355858 10.3651266 24.8187542 9.29308701 8.61645985",
         bet({1.56355858f, 10.3651266f, 24.8187542f, 9.29308701f, 8.61645985f}, 1'749'506'146)},
        {"bet 854303484: 7.28236628 5.80548859 2.05561972 15.9016333 7.0885148",
         bet({7.28236628f, 5.80548859f, 2.05561972f, 15.9016333f, 7.0885148f}, 854'303'484)},
        {"bet 2033038470: 4.99999952 4.99999952 5.00000143 5.00000095 4.99999905",
         bet({4.99999952f, 4.99999952f, 5.00000143f, 5.00000095f, 4.99999905f}, 2'033'038'470)},
        {"bet 2063350361: 12.5050755 6.65912104 2.01242614 7.76256084 6.93835497",
         bet({12.5050755f, 6.65912104f, 2.01242614f, 7.76256084f, 6.93835497f}, 2'063'350'361)},
        {"bet 1643703410: 11.5153008 1.58781397 4.95072269 12.289299",
         bet({11.5153008f, 1.58781397f, 4.95072269f, 12.289299f}, 1'643'703'410)},
        {"bet 334532873: 9.86201096 2.49443817 2.00920653",
         bet({9.86201096f, 2.49443817f, 2.00920653f}, 334'532'873)},
        {"bet 864227505: 0x1.dfd072p+2 0x1.dfd072p+2 0x1.dfd074p+2 0x1.aac6dep+0",
         bet({0x1.dfd072p+2f, 0x1.dfd072p+2f, 0x1.dfd074p+2f, 0x1.aac6dep+0f}, 864'227'505)},
        {"bet 264578013: 0x1.cba9dcp+2 0x1.cba9dap+2 0x1.62cc88p+0",
         bet({0x1.cba9dcp+2f, 0x1.cba9dap+2f, 0x1.62cc88p+0f}, 264'578'013)},
        {"bet 557070396: 0x1.b8d9e2p+2 0x1.b8d9e4p+2 0x1.68bd6cp+0",
         bet({0x1.b8d9e2p+2f, 0x1.b8d9e4p+2f, 0x1.68bd6cp+0f}, 557'070'396)},
        {"bet 2076574520: 0x1.80546p+3 0x1.805458p+3 0x1.805452p+3 0x1.553c6p+0",
         bet({0x1.80546p+3f, 0x1.805458p+3f, 0x1.805452p+3f, 0x1.553c6p+0f}, 2'076'574'520)},
        {"bet 1831147586: 0x1.80000cp+1 0x1.7fffeap+1 0x1.80000ap+2 0x1.800012p+2",
         bet({0x1.80000cp+1f, 0x1.7fffeap+1f, 0x1.80000ap+2f, 0x1.800012p+2f}, 1'831'147'586)},
        {"profit 3: 2 2 1e9", profit({2.0f, 2.0f, 1e9f}, 3)},
        {"profit 3: 2 2 1e10", profit({2.0f, 2.0f, 1e10f}, 3)},
        {"profit 3: 4 4 4 4 1e10", profit({4.0f, 4.0f, 4.0f, 4.0f, 1e10f}, 3)},
        {"profit 5: 2 4 8 8 1e10", profit({2.0f, 4.0f, 8.0f, 8.0f, 1e10f}, 5)},
        {"profit 4: 2 3 6 1e10", profit({2.0f, 3.0f, 6.0f, 1e10f}, 4)},
        {"profit 6: 4.00000095 3.0816895e15 3.99999952 3.99999952 3.99999928",
         profit({4.00000095f, 3.0816895e15f, 3.99999952f, 3.99999952f, 3.99999928f}, 6)},
    };
}

// Every book of two or three two-decimal dividends up to 100 whose 1 / d sum
// to exactly 1, lowest first: 1/a + 1/b + 1/c = 1/100 in cents.
inline const std::vector<std::array<float, RUNNER_COUNT>>& EvenTwoDecimalBooks() {
    static const std::vector<std::array<float, RUNNER_COUNT>> books = [] {
        std::vector<std::array<float, RUNNER_COUNT>> found;
        const auto dividend = [](std::int64_t cents) {
            return static_cast<float>(static_cast<double>(cents) / 100.0);
        };
        for (std::int64_t a = 101; a <= 300; ++a) {
            // Two runners: 1/b = 1/100 - 1/a, so b = 100a / (a - 100).
            if (a <= 200 && 100 * a % (a - 100) == 0) {
                const std::int64_t b = 100 * a / (a - 100);
                if (b >= a && b <= 10000) found.push_back({dividend(a), dividend(b)});
            }
            for (std::int64_t b = a; b <= 10000; ++b) {
                const std::int64_t denominator = a * b - 100 * (a + b);
                if (denominator <= 0) continue;
                if (100 * a * b % denominator != 0) continue;
                const std::int64_t c = 100 * a * b / denominator;
                if (c < b) break;  // c falls as b grows
                if (c <= 10000) found.push_back({dividend(a), dividend(b), dividend(c)});
            }
        }
        return found;
    }();
    return books;
}

// Bet mode's profit per lead dollar on each row as the engine sees it,
// P = d / n - C with C the sum of 1 / n: how far a row's profit drifts per
// lead dollar, once the stakes' fractions are set aside.
inline bool HasRowWithoutProfitPerDollar(const std::array<float, RUNNER_COUNT>& book) {
    RunnerSheet sheet;
    sheet.dividend = book;
    const auto normalised = NormaliseDividends(sheet, FindLowestDividend(sheet));
    double rate = 0.0;
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        if (book[row] > 0.0f) rate += 1.0 / normalised[row];
    }
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        if (book[row] > 0.0f && book[row] / static_cast<double>(normalised[row]) - rate <= 0.0) {
            return true;
        }
    }
    return false;
}

// The families, each drawn from its own seed.
enum class WorstFamily {
    BetOffEven,           // arbitrary float books off even, $1 to 2^31 - 1
    BetEvenTwoDecimal,    // exactly even two-decimal books at large amounts
    BetRowWithoutProfit,  // books with a row whose P is zero or negative
    ProfitHugeDividend,   // a hair off even plus one dividend >= 1e9, a few dollars
};

inline constexpr WorstFamily WORST_FAMILIES[] = {
    WorstFamily::BetOffEven, WorstFamily::BetEvenTwoDecimal, WorstFamily::BetRowWithoutProfit,
    WorstFamily::ProfitHugeDividend};

inline const char* FamilyName(WorstFamily family) {
    switch (family) {
        case WorstFamily::BetOffEven:
            return "bet off-even";
        case WorstFamily::BetEvenTwoDecimal:
            return "bet even two-decimal";
        case WorstFamily::BetRowWithoutProfit:
            return "bet row P<=0";
        case WorstFamily::ProfitHugeDividend:
            return "profit huge dividend";
    }
    return "";
}

class WorstSheetSource {
public:
    WorstSheetSource(WorstFamily family, std::uint64_t seed)
        : family_(family), random_(seed * 4 + static_cast<std::uint64_t>(family)) {}

    RunnerSheet Next() {
        switch (family_) {
            case WorstFamily::BetOffEven:
                return MakeSheet(random_.OffEvenBook(), Amount(1), StakeMode::Bet);
            case WorstFamily::BetEvenTwoDecimal: {
                const auto& books = EvenTwoDecimalBooks();
                const auto& book = books[static_cast<std::size_t>(
                    random_.Between(0, static_cast<std::int64_t>(books.size()) - 1))];
                return MakeSheet(Shuffled(book), Amount(100'000'000), StakeMode::Bet);
            }
            case WorstFamily::BetRowWithoutProfit:
                for (;;) {
                    std::array<float, RUNNER_COUNT> book =
                        random_.Between(0, 1) == 0 ? random_.OffEvenBook() : random_.NearEvenBook();
                    if (HasRowWithoutProfitPerDollar(book)) {
                        return MakeSheet(book, Amount(1'000'000), StakeMode::Bet);
                    }
                }
            case WorstFamily::ProfitHugeDividend: {
                std::array<float, RUNNER_COUNT> book = random_.NearEvenBook();
                float* free = nullptr;
                for (float& dividend : book) {
                    if (dividend == 0.0f) free = &dividend;
                }
                if (free == nullptr) free = &book[RUNNER_COUNT - 1];
                *free = static_cast<float>(std::pow(10.0, 9.0 + 7.0 * random_.Unit()));
                return MakeSheet(Shuffled(book), static_cast<std::int32_t>(random_.Between(1, 12)),
                                 StakeMode::Profit);
            }
        }
        return {};
    }

private:
    // Half spread over the logarithm from lowest up, half uniform up to 2^31 - 1.
    std::int32_t Amount(std::int32_t lowest) {
        if (random_.Between(0, 1) == 0)
            return static_cast<std::int32_t>(random_.Between(lowest, LARGEST_AMOUNT));
        const double low = std::log(static_cast<double>(lowest));
        const double high = std::log(static_cast<double>(LARGEST_AMOUNT));
        const double amount = std::floor(std::exp(low + (high - low) * random_.Unit()));
        return static_cast<std::int32_t>(std::min(amount, static_cast<double>(LARGEST_AMOUNT)));
    }

    std::array<float, RUNNER_COUNT> Shuffled(std::array<float, RUNNER_COUNT> book) {
        for (int row = RUNNER_COUNT - 1; row > 0; --row) {
            std::swap(book[row], book[random_.Between(0, row)]);
        }
        return book;
    }

    WorstFamily family_;
    SheetSource random_;
};

inline std::vector<RunnerSheet> WorstSheets(WorstFamily family, int count, std::uint64_t seed = 1) {
    WorstSheetSource source(family, seed);
    std::vector<RunnerSheet> sheets;
    sheets.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) sheets.push_back(source.Next());
    return sheets;
}

}  // namespace stakecalc::differential
