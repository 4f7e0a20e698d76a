// Profit mode's search, giving exactly what the plain upward scan gives while
// stepping only through the lead stakes whose nominal profit can fall in the
// window. Each step taken is the scan's own; only the skipped ones are argued.
//
// Notation: L the lead stake, m the lowest dividend, q = fl(L / n) per row
// taking part, total(L) the step total, N(L) = fl(fl(L * m) - total) the
// nominal profit, u = 2^-53.
//
// Total bracket: total lies between the sum of floor(q) and the sum of ceil(q).
// By induction over the rows: the running total t is an integer below 2^53 and
// floor(q) + t <= q + t <= ceil(q) + t with both ends exact doubles, so
// rounding and truncation keep the new total between them. A row with n = 1
// has q = L exactly. A row with n > 4 * last has q <= 1/4 on every lead stake
// searched, so q + t <= t + 1/2 rounds below t + 1 and the row adds nothing.
//
// Window: the integer low is a double, so N > low needs fl(L * m) - total > low;
// likewise N < high needs fl(L * m) - total < high. With c rows of n = 1, k other
// rows that add something and C the sum of their 1 / n:
//   total >= c * L + sum(q - 1) >= c * L + L * C * (1 - u) - k,
//   total <= c * L + sum(q + 1) <= c * L + L * C * (1 + u) + k,
//   L * m * (1 - u) <= fl(L * m) <= L * m * (1 + u),
// so a chosen lead stake has L * up > low - k and L * down < high + k, for any
// up >= m * (1 + u) - c - C * (1 - u) and down <= m * (1 - u) - c - C * (1 + u).
#include "lead_steps.h"

namespace stakecalc {

using detail::LeadRows;

namespace {

struct LeadRange {
    std::int64_t first = 0;
    std::int64_t last = 0;  // empty when first > last
};

// The lead stakes in [0, last] outside which no nominal profit lies strictly
// between low and high.
LeadRange WindowLeadStakes(const LeadRows& rows, float lowest, std::int64_t low, std::int64_t high,
                           std::int64_t last) noexcept {
    constexpr LeadRange none{1, 0};
    const double lastLead = static_cast<double>(last);
    int whole = 0;
    int partial = 0;
    double rate = 0.0;
    for (int i = 0; i < rows.count; ++i) {
        const double normalised = rows.normalised[i];
        if (normalised == 1.0) {
            ++whole;
        } else if (normalised <= 4.0 * lastLead) {
            ++partial;
            rate += 1.0 / normalised;
        }
    }
    const double m = lowest;
    if (partial == 0 && m == whole) {
        // total = c * L and fl(L * m) = c * L exactly: N is 0 at every lead stake.
        return low < 0 && high > 0 ? LeadRange{0, last} : none;
    }

    // rate is C to within 6u * C and base is m - c - C to within 8u * (m + c + C);
    // the margin of 2^-44 = 512u * (m + c + C) covers that and the u terms.
    const double base = (m - whole) - rate;
    const double margin = (m + whole + rate) * 0x1p-44;
    const double up = base + margin;
    const double down = base - margin;
    const double lower = static_cast<double>(low - partial);
    const double upper = static_cast<double>(high + partial);

    // The quotients below are off by at most u relative; the extra 2^-50 and
    // the whole dollar keep each limit on the safe side of the true one.
    LeadRange range{0, last};
    if (up > 0.0) {
        if (lower > 0.0) {
            const double x = lower / up;
            const double first = x - x * 0x1p-50 - 1.0;  // below every L with L * up > lower
            if (first > lastLead) return none;
            range.first = static_cast<std::int64_t>(first);
        }
    } else {
        if (lower >= 0.0) return none;  // L * up <= 0 <= lower at every L
        if (up < 0.0) {
            const double x = lower / up;
            const double ceiling = x + x * 0x1p-50 + 1.0;  // above every L with L * up > lower
            if (ceiling < lastLead) range.last = static_cast<std::int64_t>(ceiling);
        }
    }
    if (down > 0.0) {
        const double x = upper / down;
        const double ceiling = x + x * 0x1p-50 + 1.0;  // above every L with L * down < upper
        if (ceiling < lastLead) {
            range.last = std::min(range.last, static_cast<std::int64_t>(ceiling));
        }
    }
    return range;
}

}  // namespace

void CalculateProfitStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                           StakeResult& result) noexcept {
    if (!detail::StartSearch(sheet, result)) return;
    const float lowest = FindLowestDividend(sheet);
    const auto normalised = NormaliseDividends(sheet, lowest);
    const LeadRows rows = detail::CollectLeadRows(sheet, normalised);

    const std::int64_t start = detail::TruncateWide(sheet.amount / static_cast<double>(lowest));
    const float bound = static_cast<float>(static_cast<double>(static_cast<float>(sheet.amount)) *
                                           basis.dividendSum * PROFIT_SEARCH_FACTOR);
    const std::int64_t last = bound >= 2147483647.0f ? std::numeric_limits<std::int32_t>::max()
                                                     : detail::TruncateWide(bound);
    const std::int64_t low = std::int64_t{sheet.amount} - PROFIT_TOLERANCE;
    const std::int64_t high = std::int64_t{sheet.amount} + PROFIT_TOLERANCE;

    const LeadRange range = WindowLeadStakes(rows, lowest, low, high, last);
    const std::int64_t searchEnd = std::min(last, range.last);
    for (std::int64_t leadStake = std::max(start, range.first); leadStake <= searchEnd;
         ++leadStake) {
        const std::int64_t total = detail::ProfitTotal(rows, leadStake);
        const double nominalProfit = detail::NominalProfit(lowest, leadStake, total);
        if (nominalProfit > low && nominalProfit < high) {
            detail::CompleteFromStep(sheet, normalised, leadStake, total, result);
            return;
        }
    }
    result.succeeded = false;
}

}  // namespace stakecalc
