// An adversarial hunt for slow sheets: times CalculateStakes alone on seeded
// sheets of one worst-case family (tests/support/worst_books.h) on several
// threads and prints the slowest ones found, as sheets that can be pasted back.
//   worst_hunt FAMILY SHEETS [THREADS [SEED]]
// FAMILY is 0 to 3 in the order of WORST_FAMILIES, "bet" for the three Bet
// families in turn (the whole Bet corpus), or "hard" for the sheets that once
// took seconds, each timed once.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "worst_books.h"

namespace {

using stakecalc::RunnerSheet;
using namespace stakecalc::differential;

struct Timed {
    double ns = 0.0;
    RunnerSheet sheet;
};

double TimeOnce(const RunnerSheet& sheet) {
    const auto begin = std::chrono::steady_clock::now();
    const stakecalc::StakeResult result = stakecalc::CalculateStakes(sheet);
    const auto end = std::chrono::steady_clock::now();
    volatile bool keep = result.succeeded;
    (void)keep;
    return std::chrono::duration<double, std::nano>(end - begin).count();
}

constexpr std::size_t KEPT = 10;
constexpr int RETIMES = 5;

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
    std::mutex lock;
    std::vector<Timed> slowest;
    std::vector<double> all;
    std::array<std::vector<double>, 3> byFamily;  // in "bet": each family's own times
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::vector<WorstSheetSource> sources;
            for (int f = 0; f < (allBet ? 3 : 1); ++f) {
                sources.emplace_back(WORST_FAMILIES[allBet ? f : family],
                                     seed * 1000 + static_cast<std::uint64_t>(t));
            }
            std::vector<Timed> mine;
            std::vector<double> times;
            std::array<std::vector<double>, 3> mineByFamily;
            for (long long i = t; i < sheets; i += threads) {
                const std::size_t from = static_cast<std::size_t>(i / threads) % sources.size();
                const RunnerSheet sheet = sources[from].Next();
                const double ns = TimeOnce(sheet);
                times.push_back(ns);
                mineByFamily[from].push_back(ns);
                mine.push_back({ns, sheet});
                if (mine.size() > 4 * KEPT) {
                    std::nth_element(mine.begin(), mine.begin() + KEPT, mine.end(),
                                     [](const Timed& a, const Timed& b) { return a.ns > b.ns; });
                    mine.resize(KEPT);
                }
            }
            const std::lock_guard<std::mutex> guard(lock);
            slowest.insert(slowest.end(), mine.begin(), mine.end());
            all.insert(all.end(), times.begin(), times.end());
            for (std::size_t f = 0; f < byFamily.size(); ++f) {
                byFamily[f].insert(byFamily[f].end(), mineByFamily[f].begin(),
                                   mineByFamily[f].end());
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    std::sort(slowest.begin(), slowest.end(),
              [](const Timed& a, const Timed& b) { return a.ns > b.ns; });
    const auto report = [](const char* name, std::vector<double> times) {
        std::sort(times.begin(), times.end());
        const auto at = [&times](double share) {
            return times[std::min(
                times.size() - 1,
                static_cast<std::size_t>(share * static_cast<double>(times.size())))];
        };
        std::printf("%s: %zu sheets, median %.0f ns, p99.9 %.0f ns, p99.99 %.0f ns, max %.0f ns\n",
                    name, times.size(), at(0.5), at(0.999), at(0.9999), times.back());
    };
    if (allBet) {
        for (int f = 0; f < 3; ++f) report(FamilyName(WORST_FAMILIES[f]), byFamily[f]);
    }
    report(allBet ? "every Bet family" : FamilyName(WORST_FAMILIES[family]), all);
    // A time taken once can include the thread being descheduled: the
    // slowest sheets are timed again, best of RETIMES, and listed by that.
    slowest.resize(std::min(KEPT, slowest.size()));
    std::vector<double> retimed;
    for (const Timed& timed : slowest) {
        double best = timed.ns;
        for (int i = 0; i < RETIMES; ++i) best = std::min(best, TimeOnce(timed.sheet));
        retimed.push_back(best);
    }
    std::vector<std::size_t> order(slowest.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&retimed](std::size_t a, std::size_t b) { return retimed[a] > retimed[b]; });
    if (!order.empty()) std::printf("slowest sheet timed again: %.0f ns\n", retimed[order[0]]);
    for (const std::size_t i : order) {
        std::printf("%12.0f ns (first %.0f ns)  %s\n", retimed[i], slowest[i].ns,
                    Describe(slowest[i].sheet).c_str());
    }
    return 0;
}
