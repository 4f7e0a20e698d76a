#include "steady_stretches.h"

#include <cmath>

#include "shortcut_switch.h"

namespace stakecalc::detail::profit {

namespace {

// Huge rows: a row with at most this many whole values of L / n over the
// search is handled in stretches where its stake is constant. Each stretch
// costs a bracket and a box, some microseconds; a row of n around 10^6 to
// 10^7 left varying instead moves so slowly that it widens the other rows'
// fraction boxes wherever its own fraction is high.
constexpr double MOST_STEADY_STAKES = 1024.0;
constexpr double LEAST_STEADY_DIVIDEND = 1024.0;  // smaller rows are left to the period

bool IsHuge(double normalised, std::int64_t first, std::int64_t last) noexcept {
    if (!(normalised >= LEAST_STEADY_DIVIDEND)) return false;
    if (!AddsToTotal(normalised, last)) return false;
    return static_cast<double>(last) / normalised - static_cast<double>(first) / normalised <=
           MOST_STEADY_STAKES;
}

// A quotient at most STEADY_MARGIN below the next whole number may round up to
// it inside the running sum; below that it cannot. fl(L / n) <= j + 1 - 2^-19
// leaves fl(L / n) + t at least 2^-19 below t + j + 1 < 2^34, where doubles are
// 2^-19 apart, so it rounds to at most t + j + 1 - 2^-19.
constexpr double STEADY_MARGIN = 0x1p-19;

struct SteadyRun {
    LeadRange leads;
    std::int64_t stake = 0;
    bool steady = false;
};

// Postcondition: with j = floor(fl(from / n)), either the row adds exactly j at
// every lead stake of the returned range (steady = true), which starts at from
// and is the longest such run found by this rule, or fl(from / n) lies within
// STEADY_MARGIN of j + 1 and the range runs to the last lead stake before
// fl(L / n) reaches j + 1 (steady = false: the row may add j or j + 1 there).
// Proof: fl(L / n) never decreases as L grows. Where j <= fl(L / n) <= j + 1 -
// STEADY_MARGIN, the sum fl(L / n) + t lies in [t + j, t + j + 1 - 2^-19] (both
// ends doubles, rounding monotone; see STEADY_MARGIN) and truncates to t + j.
SteadyRun SteadyStretch(double normalised, std::int64_t from, std::int64_t last) noexcept {
    const auto quotient = [normalised](std::int64_t leadStake) {
        return static_cast<double>(leadStake) / normalised;
    };
    const double whole = std::floor(quotient(from));  // below 2^31
    const double ceiling = whole + 1.0 - STEADY_MARGIN;
    const bool steady = quotient(from) <= ceiling;
    const double limit = steady ? ceiling : whole + 1.0;
    const auto inRun = [&](std::int64_t leadStake) {
        return steady ? quotient(leadStake) <= limit : quotient(leadStake) < limit;
    };
    const std::int64_t end =
        LastWhere(inRun, from, last, ClampEstimate(limit * normalised, from, last));
    return {{from, end}, static_cast<std::int64_t>(whole), steady};
}

}  // namespace

SteadyStretches::SteadyStretches(const LeadRows& rows, LeadRange search) noexcept
    : rows_(rows), search_(search) {
    if (!Uses(Shortcut::ProfitSteadyStretches)) return;
    for (int i = 0; i < rows.count; ++i) {
        if (IsHuge(rows.normalised[i], search.first, search.last)) hugeRows_ |= 1 << i;
    }
}

SteadyStretches::Piece SteadyStretches::HugeRowsFrom(std::int64_t from) const noexcept {
    Piece piece;
    Stretch& stretch = piece.stretch;
    stretch.leads = {from, search_.last};
    int steadyRows = 0;
    std::int64_t unsteadyEnd = from;
    for (int i = 0; hugeRows_ >> i != 0; ++i) {
        if ((hugeRows_ >> i & 1) == 0) continue;
        const SteadyRun run = SteadyStretch(rows_.normalised[i], from, search_.last);
        if (run.steady) {
            steadyRows |= 1 << i;
            stretch.steadyTotal += run.stake;
            stretch.leads.last = std::min(stretch.leads.last, run.leads.last);
        } else {
            piece.unsteady = true;
            unsteadyEnd = std::max(unsteadyEnd, run.leads.last);
        }
    }
    if (piece.unsteady) {
        stretch.leads.last = unsteadyEnd;
        return piece;
    }
    Classify(piece.stretch, steadyRows);
    return piece;
}

}  // namespace stakecalc::detail::profit
