// An adversarial hunt for slow sheets: times CalculateStakes alone on seeded
// sheets of one worst-case family (tests/support/worst_books.h) on several
// threads and prints the slowest ones found, as sheets that can be pasted back.
//   worst_hunt FAMILY SHEETS [THREADS [SEED]]
// FAMILY is 0 to 3 in the order of WORST_FAMILIES, "bet" for the three Bet
// families in turn (the whole Bet corpus), or "hard" for the sheets that once
// took seconds, each timed once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sheet_hunt.h"
#include "worst_books.h"

namespace {

using namespace stakecalc::differential;

constexpr int BET_FAMILIES = 3;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 && !(argc == 2 && std::string(argv[1]) == "hard")) {
        std::fprintf(stderr,
                     "usage: worst_hunt FAMILY SHEETS [THREADS [SEED]] | worst_hunt hard\n");
        return 2;
    }
    if (std::string(argv[1]) == "hard") {
        for (const NamedSheet& hard : HardSheets()) {
            std::printf("%12.0f ns  %s\n", TimeOnce(hard.sheet), hard.name.c_str());
        }
        return 0;
    }
    const bool allBet = std::string(argv[1]) == "bet";
    const int family = allBet ? 0 : std::atoi(argv[1]);
    const long long sheets = std::atoll(argv[2]);
    const int threads = argc > 3 ? std::atoi(argv[3]) : 4;
    const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 7;
    if (family < 0 || family >= static_cast<int>(std::size(WORST_FAMILIES)) || sheets < 1 ||
        threads < 1) {
        std::fprintf(stderr, "bad arguments\n");
        return 2;
    }
    const int groups = allBet ? BET_FAMILIES : 1;
    // In "bet", each thread takes the three Bet families in turn.
    const HuntTimes hunt = Hunt(sheets, threads, groups, [&](int t) {
        std::vector<WorstSheetSource> sources;
        for (int f = 0; f < groups; ++f) {
            sources.emplace_back(WORST_FAMILIES[allBet ? f : family],
                                 seed * 1000 + static_cast<std::uint64_t>(t));
        }
        return [sources, threads](long long i) mutable {
            const auto from = static_cast<std::size_t>(i / threads) % sources.size();
            return DrawnSheet{sources[from].Next(), static_cast<int>(from)};
        };
    });
    if (allBet) {
        for (int f = 0; f < BET_FAMILIES; ++f) {
            PrintSpread(FamilyName(WORST_FAMILIES[f]), hunt.byGroup[static_cast<std::size_t>(f)]);
        }
    }
    PrintSpread(allBet ? "every Bet family" : FamilyName(WORST_FAMILIES[family]), hunt.all);
    const std::vector<RetimedSheet> retimed = Retime(hunt.slowest);
    if (!retimed.empty()) std::printf("slowest sheet timed again: %.0f ns\n", retimed[0].ns);
    for (const RetimedSheet& slow : retimed) {
        std::printf("%12.0f ns (first %.0f ns)  %s\n", slow.ns, slow.firstNs,
                    Describe(slow.sheet).c_str());
    }
    return 0;
}
