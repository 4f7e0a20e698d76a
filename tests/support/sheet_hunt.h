// What the hunts for slow sheets share (bench/worst_hunt.cpp and
// tests/engine/bound/bound_hunt.cpp): each sheet timed alone, on several
// threads, the spread of the times and the slowest sheets, timed again. A
// benchmark's machinery; no test framework.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sheets.h"

namespace stakecalc::differential {

inline double TimeOnce(const RunnerSheet& sheet) {
    const auto begin = std::chrono::steady_clock::now();
    const StakeResult result = CalculateStakes(sheet);
    const auto end = std::chrono::steady_clock::now();
    volatile bool keep = result.succeeded;
    (void)keep;
    return std::chrono::duration<double, std::nano>(end - begin).count();
}

struct TimedSheet {
    double ns = 0.0;
    RunnerSheet sheet;
};

// A sheet drawn for a hunt, with the group whose spread it counts in.
struct DrawnSheet {
    RunnerSheet sheet;
    int group = 0;
};

struct HuntTimes {
    std::vector<double> all;
    std::vector<std::vector<double>> byGroup;
    std::vector<TimedSheet> slowest;  // up to HUNT_KEPT, slowest first, each timed once
};

inline constexpr std::size_t HUNT_KEPT = 10;

// Times `sheets` sheets on `threads` threads; thread t draws sheet i (i = t,
// t + threads, ...) from its own source, source(t), called as draw(i).
template <typename MakeSource>
HuntTimes Hunt(long long sheets, int threads, int groups, const MakeSource& source) {
    const auto slower = [](const TimedSheet& a, const TimedSheet& b) { return a.ns > b.ns; };
    std::mutex lock;
    HuntTimes hunt;
    hunt.byGroup.resize(static_cast<std::size_t>(groups));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            auto draw = source(t);
            HuntTimes mine;
            mine.byGroup.resize(static_cast<std::size_t>(groups));
            for (long long i = t; i < sheets; i += threads) {
                const DrawnSheet drawn = draw(i);
                const double ns = TimeOnce(drawn.sheet);
                mine.all.push_back(ns);
                mine.byGroup[static_cast<std::size_t>(drawn.group)].push_back(ns);
                mine.slowest.push_back({ns, drawn.sheet});
                if (mine.slowest.size() > 4 * HUNT_KEPT) {
                    std::nth_element(mine.slowest.begin(), mine.slowest.begin() + HUNT_KEPT,
                                     mine.slowest.end(), slower);
                    mine.slowest.resize(HUNT_KEPT);
                }
            }
            const std::lock_guard<std::mutex> guard(lock);
            hunt.all.insert(hunt.all.end(), mine.all.begin(), mine.all.end());
            for (std::size_t g = 0; g < hunt.byGroup.size(); ++g) {
                hunt.byGroup[g].insert(hunt.byGroup[g].end(), mine.byGroup[g].begin(),
                                       mine.byGroup[g].end());
            }
            hunt.slowest.insert(hunt.slowest.end(), mine.slowest.begin(), mine.slowest.end());
        });
    }
    for (std::thread& worker : workers) worker.join();
    std::sort(hunt.slowest.begin(), hunt.slowest.end(), slower);
    hunt.slowest.resize(std::min(HUNT_KEPT, hunt.slowest.size()));
    return hunt;
}

inline void PrintSpread(const std::string& name, std::vector<double> times) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    const auto at = [&times](double share) {
        return times[std::min(times.size() - 1,
                              static_cast<std::size_t>(share * static_cast<double>(times.size())))];
    };
    std::printf("%s: %zu sheets, median %.0f ns, p99.9 %.0f ns, p99.99 %.0f ns, max %.0f ns\n",
                name.c_str(), times.size(), at(0.5), at(0.999), at(0.9999), times.back());
}

// A time taken once can include the thread being descheduled: the slowest
// sheets timed again, best of this many, and listed by that.
inline constexpr int HUNT_RETIMES = 5;

struct RetimedSheet {
    double ns = 0.0;
    double firstNs = 0.0;
    RunnerSheet sheet;
};

inline std::vector<RetimedSheet> Retime(const std::vector<TimedSheet>& slowest) {
    std::vector<RetimedSheet> retimed;
    for (const TimedSheet& timed : slowest) {
        double best = timed.ns;
        for (int i = 0; i < HUNT_RETIMES; ++i) best = std::min(best, TimeOnce(timed.sheet));
        retimed.push_back({best, timed.ns, timed.sheet});
    }
    std::sort(retimed.begin(), retimed.end(),
              [](const RetimedSheet& a, const RetimedSheet& b) { return a.ns > b.ns; });
    return retimed;
}

}  // namespace stakecalc::differential
