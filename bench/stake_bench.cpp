// The fast Bet and Profit searches beside the plain scans, sheet by sheet.
//
// Each benchmark runs one corpus in one mode once and times every sheet on
// its own: the counters give the median and the largest time per sheet for the
// fast calculation (CalculateStakes) and the reference (CalculateStakesByScan),
// and reference ÷ accelerated as a ratio of medians and of total times over
// the sheets both ran. The label names the slowest sheet.
//
// Corpora:
//   realistic: 1 to 5 runners at 1.10 to 100 with one or two decimals and
//     amounts from 1 to 1,000,000, spread evenly over their logarithm (as many
//     sheets of $5 as of $50,000). The reference runs a sheet only while its
//     scan can be at most REFERENCE_STEPS lead stakes long: a Profit scan of an
//     over-round book runs to ten times the amount times the dividend sum and
//     would take seconds.
//   stress: the even, near-even, over- and under-round books and the lone
//     runners at 100, 10^4, 10^6, 10^8 and 2147483647. The reference runs up to
//     10^6 only, and not where its Profit bound lies beyond 2 * 10^8 lead
//     stakes (a lone 9999.999 from 10^4 up): a failing scan there takes
//     seconds to tens of seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "stakecalc/stakes.h"

namespace {

using stakecalc::RUNNER_COUNT;
using stakecalc::RunnerSheet;
using stakecalc::StakeMode;
using stakecalc::StakeResult;

constexpr std::int64_t REFERENCE_STEPS = 20'000'000;
constexpr int REALISTIC_SHEETS = 20'000;

struct NamedSheet {
    std::string name;
    RunnerSheet sheet;
};

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    std::int64_t Between(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }

private:
    std::uint64_t state_;
};

std::string Describe(const RunnerSheet& sheet) {
    std::string text = "$" + std::to_string(sheet.amount) + " on";
    for (float dividend : sheet.dividend) {
        if (dividend > 0.0f) text += " " + std::to_string(dividend);
    }
    return text;
}

std::vector<NamedSheet> RealisticCorpus(StakeMode mode) {
    Random random(0xbe77'0000 + static_cast<std::uint64_t>(mode));
    std::vector<NamedSheet> corpus;
    for (int i = 0; i < REALISTIC_SHEETS; ++i) {
        RunnerSheet sheet;
        const std::int64_t runners = random.Between(1, RUNNER_COUNT);
        for (std::int64_t row = 0; row < runners; ++row) {
            std::int64_t cents = random.Between(110, 10000);
            if (random.Between(0, 1) == 0) cents = (cents + 5) / 10 * 10;
            sheet.dividend[row] = static_cast<float>(static_cast<double>(cents) / 100.0);
        }
        sheet.amount = static_cast<std::int32_t>(
            std::min(1'000'000.0, std::floor(std::pow(10.0, 6.0 * random.Unit()))));
        sheet.mode = mode;
        corpus.push_back({Describe(sheet), sheet});
    }
    return corpus;
}

std::vector<NamedSheet> StressCorpus(StakeMode mode) {
    struct Book {
        const char* name;
        std::array<float, RUNNER_COUNT> dividend;
    };
    const Book even[] = {{"2/2", {2.0f, 2.0f}},
                         {"1.5/3", {1.5f, 3.0f}},
                         {"2/3/6", {2.0f, 3.0f, 6.0f}},
                         {"2/4/4", {2.0f, 4.0f, 4.0f}},
                         {"3/3/3", {3.0f, 3.0f, 3.0f}}};
    std::vector<Book> books(std::begin(even), std::end(even));
    std::vector<std::string> names;
    for (const Book& book : even) {
        for (const float toward : {1e9f, 0.0f}) {
            Book nudged = book;
            float* lastRunner = &nudged.dividend[0];
            for (float& dividend : nudged.dividend) {
                if (dividend > 0.0f) lastRunner = &dividend;
            }
            *lastRunner = std::nextafter(*lastRunner, toward);
            names.push_back(std::string(book.name) +
                            (toward > 0.0f ? " a hair under-round" : " a hair over-round"));
            books.push_back(nudged);
        }
    }
    const Book others[] = {{"over-round 1.2/1.3/1.5", {1.2f, 1.3f, 1.5f}},
                           {"over-round 1.01 x5", {1.01f, 1.01f, 1.01f, 1.01f, 1.01f}},
                           {"over-round 1.9/2.1", {1.9f, 2.1f}},
                           {"under-round 10/20/50", {10.0f, 20.0f, 50.0f}},
                           {"under-round 6 x5", {6.0f, 6.0f, 6.0f, 6.0f, 6.0f}},
                           {"under-round 2.05/2.05", {2.05f, 2.05f}},
                           {"lone 1.01", {1.01f}},
                           {"lone 9999.999", {9999.999f}}};
    books.insert(books.end(), std::begin(others), std::end(others));

    std::vector<NamedSheet> corpus;
    std::size_t nudgedIndex = 0;
    for (std::size_t i = 0; i < books.size(); ++i) {
        const bool nudged = i >= std::size(even) && i < std::size(even) + names.size();
        const std::string name = nudged ? names[nudgedIndex++] : books[i].name;
        for (std::int32_t amount :
             {100, 10'000, 1'000'000, 100'000'000, std::numeric_limits<std::int32_t>::max()}) {
            RunnerSheet sheet;
            sheet.dividend = books[i].dividend;
            sheet.amount = amount;
            sheet.mode = mode;
            corpus.push_back({name + " at $" + std::to_string(amount), sheet});
        }
    }
    return corpus;
}

// Lead stakes the plain scan may visit (Bet: from the amount down; Profit: from
// its start up to its bound).
std::int64_t ScanLength(const RunnerSheet& sheet) {
    if (sheet.amount <= 0 || sheet.mode == StakeMode::Return) return 1;
    if (sheet.mode == StakeMode::Bet) return sheet.amount;
    const float lowest = stakecalc::FindLowestDividend(sheet);
    const float sum = stakecalc::PrepareStakeBasis(sheet).dividendSum;
    const double start = std::floor(sheet.amount / static_cast<double>(lowest));
    const double bound =
        static_cast<float>(static_cast<double>(static_cast<float>(sheet.amount)) * sum * 10.0f);
    const double last = std::min(bound, 2147483647.0);
    return last < start ? 1 : static_cast<std::int64_t>(last - start) + 1;
}

using Calculation = StakeResult (*)(const RunnerSheet&) noexcept;

// Nanoseconds for one call: the best of a few rounds, each round calling often
// enough that the clock's own cost stays small beside the call. A call of more
// than 100 us is timed once: its noise is small beside it.
double TimeSheet(Calculation calculate, const RunnerSheet& sheet) {
    using Clock = std::chrono::steady_clock;
    const auto timeRound = [&](int calls) {
        const auto begin = Clock::now();
        for (int call = 0; call < calls; ++call) {
            StakeResult result = calculate(sheet);
            benchmark::DoNotOptimize(result);
        }
        return std::chrono::duration<double, std::nano>(Clock::now() - begin).count() / calls;
    };
    double best = timeRound(1);
    if (best > 1e5) return best;
    const int calls = best < 2000.0 ? 64 : 1;
    for (int round = 0; round < 5; ++round) best = std::min(best, timeRound(calls));
    return best;
}

struct Times {
    std::vector<double> ns;
    double largest = 0.0;
    std::size_t slowest = 0;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void RunCorpus(benchmark::State& state, const std::vector<NamedSheet>& corpus,
               bool referenceFor(const RunnerSheet&)) {
    Times fast;
    Times reference;
    std::vector<double> fastWhereBoth;
    double fastTotal = 0.0;
    double referenceTotal = 0.0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < corpus.size(); ++i) {
            const RunnerSheet& sheet = corpus[i].sheet;
            const double fastNs = TimeSheet(stakecalc::CalculateStakes, sheet);
            fast.ns.push_back(fastNs);
            if (fastNs > fast.largest) {
                fast.largest = fastNs;
                fast.slowest = i;
            }
            if (!referenceFor(sheet)) continue;
            const double referenceNs = TimeSheet(stakecalc::CalculateStakesByScan, sheet);
            reference.ns.push_back(referenceNs);
            reference.largest = std::max(reference.largest, referenceNs);
            fastWhereBoth.push_back(fastNs);
            fastTotal += fastNs;
            referenceTotal += referenceNs;
        }
    }
    const double fastMedianWhereBoth = Median(fastWhereBoth);
    state.counters["sheets"] = static_cast<double>(fast.ns.size());
    state.counters["fast_median_ns"] = Median(fast.ns);
    state.counters["fast_max_ns"] = fast.largest;
    state.counters["ref_sheets"] = static_cast<double>(reference.ns.size());
    state.counters["ref_median_ns"] = Median(reference.ns);
    state.counters["ref_max_ns"] = reference.largest;
    state.counters["ratio_median"] =
        fastMedianWhereBoth > 0.0 ? Median(reference.ns) / fastMedianWhereBoth : 0.0;
    state.counters["ratio_total"] = fastTotal > 0.0 ? referenceTotal / fastTotal : 0.0;
    state.SetLabel("slowest: " + corpus[fast.slowest].name);
}

bool ReferenceIsShort(const RunnerSheet& sheet) { return ScanLength(sheet) <= REFERENCE_STEPS; }
bool ReferenceUpToAMillion(const RunnerSheet& sheet) {
    return sheet.amount <= 1'000'000 && ScanLength(sheet) <= 200'000'000;
}

void BM_Realistic(benchmark::State& state) {
    const auto mode = static_cast<StakeMode>(state.range(0));
    RunCorpus(state, RealisticCorpus(mode), ReferenceIsShort);
}

void BM_Stress(benchmark::State& state) {
    const auto mode = static_cast<StakeMode>(state.range(0));
    RunCorpus(state, StressCorpus(mode), ReferenceUpToAMillion);
}

void ModeArguments(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);
    benchmark->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Realistic)->Apply(ModeArguments);
BENCHMARK(BM_Stress)->Apply(ModeArguments);

// One textbook sheet per mode in the library's usual loop, for a quick look.
void BM_TextbookSheet(benchmark::State& state) {
    RunnerSheet sheet;
    sheet.dividend = {2.5f, 4.0f, 6.0f};
    sheet.amount = 100;
    sheet.mode = static_cast<StakeMode>(state.range(0));
    const Calculation calculate =
        state.range(1) == 0 ? stakecalc::CalculateStakes : stakecalc::CalculateStakesByScan;
    for (auto _ : state) {
        StakeResult result = calculate(sheet);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(state.range(1) == 0 ? "accelerated" : "reference");
}
BENCHMARK(BM_TextbookSheet)->ArgNames({"mode", "reference"})->ArgsProduct({{0, 1, 2}, {0, 1}});

}  // namespace

BENCHMARK_MAIN();
