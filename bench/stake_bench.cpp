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
//   hard: the sheets that once took seconds (tests/support/worst_books.h),
//     one benchmark each.
//   worst: the worst-case families of the same header, seeded, at amounts up
//     to 2147483647, one by one and all together, with p99.9 beside median
//     and max; the reference is sampled (see WORST_REFERENCE_EVERY).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "sheets.h"
#include "stress_books.h"
#include "worst_books.h"

namespace {

using stakecalc::RUNNER_COUNT;
using stakecalc::RunnerSheet;
using stakecalc::StakeMode;
using stakecalc::StakeResult;
using stakecalc::differential::ScanLength;
using stakecalc::differential::SheetSource;
using stakecalc::differential::StressBook;

constexpr std::int64_t REFERENCE_STEPS = 20'000'000;
constexpr int REALISTIC_SHEETS = 20'000;

using stakecalc::differential::NamedSheet;

std::string Describe(const RunnerSheet& sheet) {
    std::string text = "$" + std::to_string(sheet.amount) + " on";
    for (float dividend : sheet.dividend) {
        if (dividend > 0.0f) text += " " + std::to_string(dividend);
    }
    return text;
}

std::vector<NamedSheet> RealisticCorpus(StakeMode mode) {
    SheetSource random(0xbe77'0000 + static_cast<std::uint64_t>(mode));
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
    std::vector<NamedSheet> corpus;
    for (const StressBook& book : stakecalc::differential::StressBooks()) {
        for (std::int32_t amount :
             {100, 10'000, 1'000'000, 100'000'000, std::numeric_limits<std::int32_t>::max()}) {
            corpus.push_back({book.name + " at $" + std::to_string(amount),
                              stakecalc::differential::MakeSheet(book.dividend, amount, mode)});
        }
    }
    return corpus;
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

// The value below which the given share of the values lie (nearest rank).
double Quantile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    const auto at =
        values.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(rank, 1) - 1);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

double Median(std::vector<double> values) { return Quantile(std::move(values), 0.5); }

void RunCorpus(benchmark::State& state, const std::vector<NamedSheet>& corpus,
               const std::function<bool(const RunnerSheet&)>& referenceFor,
               const std::string& title = "") {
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
    state.counters["fast_p999_ns"] = Quantile(fast.ns, 0.999);
    state.counters["fast_max_ns"] = fast.largest;
    state.counters["ref_sheets"] = static_cast<double>(reference.ns.size());
    state.counters["ref_median_ns"] = Median(reference.ns);
    state.counters["ref_p999_ns"] = Quantile(reference.ns, 0.999);
    state.counters["ref_max_ns"] = reference.largest;
    state.counters["ratio_median"] =
        fastMedianWhereBoth > 0.0 ? Median(reference.ns) / fastMedianWhereBoth : 0.0;
    state.counters["ratio_total"] = fastTotal > 0.0 ? referenceTotal / fastTotal : 0.0;
    state.SetLabel(title + "slowest: " + corpus[fast.slowest].name);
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

// The sheets that once took seconds, one benchmark each so that every one
// shows its own time. The reference runs only where its scan is at most
// HARD_REFERENCE_STEPS lead stakes long; the longer ones take 5 to 40 s.
constexpr std::int64_t HARD_REFERENCE_STEPS = 400'000'000;

void BM_Hard(benchmark::State& state) {
    const NamedSheet hard =
        stakecalc::differential::HardSheets()[static_cast<std::size_t>(state.range(0))];
    RunCorpus(state, {hard},
              [](const RunnerSheet& sheet) { return ScanLength(sheet) <= HARD_REFERENCE_STEPS; });
}

void HardArguments(benchmark::internal::Benchmark* benchmark) {
    const auto count = static_cast<std::int64_t>(stakecalc::differential::HardSheets().size());
    for (std::int64_t i = 0; i < count; ++i) benchmark->Arg(i);
    benchmark->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Hard)->Apply(HardArguments);

// The worst-case families, seeded: WORST_SHEETS each. A plain scan of one of
// them takes up to 40 s, so the reference is sampled: every
// WORST_REFERENCE_EVERY-th sheet whose scan is at most REFERENCE_STEPS long.
constexpr int WORST_SHEETS = 20'000;
constexpr int WORST_REFERENCE_EVERY = 20;

std::vector<NamedSheet> WorstCorpus(stakecalc::differential::WorstFamily family) {
    std::vector<NamedSheet> corpus;
    for (const RunnerSheet& sheet : stakecalc::differential::WorstSheets(family, WORST_SHEETS)) {
        corpus.push_back({Describe(sheet), sheet});
    }
    return corpus;
}

bool SampledReference(const RunnerSheet& sheet) {
    static int seen = 0;  // counts over every corpus, so each run samples the same sheets
    return ++seen % WORST_REFERENCE_EVERY == 0 && ScanLength(sheet) <= REFERENCE_STEPS;
}

void BM_Worst(benchmark::State& state) {
    using stakecalc::differential::WORST_FAMILIES;
    if (state.range(0) < static_cast<std::int64_t>(std::size(WORST_FAMILIES))) {
        const auto family = WORST_FAMILIES[static_cast<std::size_t>(state.range(0))];
        RunCorpus(state, WorstCorpus(family), SampledReference,
                  std::string(stakecalc::differential::FamilyName(family)) + "; ");
        return;
    }
    std::vector<NamedSheet> all;  // the whole corpus, every family
    for (const auto family : WORST_FAMILIES) {
        const std::vector<NamedSheet> corpus = WorstCorpus(family);
        all.insert(all.end(), corpus.begin(), corpus.end());
    }
    RunCorpus(state, all, SampledReference, "all families; ");
}

void WorstArguments(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("family");
    for (std::int64_t i = 0; i <= 4; ++i) benchmark->Arg(i);  // 4: all families together
    benchmark->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Worst)->Apply(WorstArguments);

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
