#include "near_period.h"

#include <cmath>
#include <cstdlib>

#include "exact_period.h"
#include "shortcut_switch.h"

namespace stakecalc::detail::profit {

namespace {

// Over a period P a varying row's quotient grows by perPeriod + slip /
// denominator, slip small.
struct NearRow {
    RowFraction fraction;
    std::int64_t perPeriod = 0;
    std::int64_t slip = 0;
    std::int64_t top = 0;  // the largest regular numerator (REGULAR_FRACTION_BITS)
};

struct NearPeriod {
    Progression progression;  // length 0: none; drift = fl(P * m) - E
    int count = 0;
    std::array<NearRow, RUNNER_COUNT> rows{};
};

// A period is near when each row's slip is at most 2^-NEAR_PERIOD_BITS of its
// denominator: then a run of links lasts at least that many links less the
// start's fraction, so a period that slips more saves little over the scan.
constexpr int NEAR_PERIOD_BITS = 12;

// Fractions at most 1 - 2^-18 keep a row's addition at floor(L / n): fl(L / n)
// <= L / n + 2^-23 (half the spacing of doubles below 2^31) stays at or below
// floor + 1 - 2^-19, which the running sum below 2^34 cannot round past (as
// for steady rows).
constexpr int REGULAR_FRACTION_BITS = 18;

// Near periods are tried up to LONGEST_EXACT_PERIOD and, doubled to make the
// drift outgrow the rounding of L * m, up to this.
constexpr std::int64_t LONGEST_NEAR_PERIOD = 4096;

// More than twice the largest rounding of L * m (u * last * m) plus that of
// P * m, relative to last * m.
constexpr double DRIFT_ABOVE_ROUNDING = 0x1p-51;

// The largest whole number at most d * (1 - 2^-18), without overflow.
std::int64_t RegularTop(std::int64_t d) noexcept {
    constexpr std::int64_t regular = std::int64_t{1} << REGULAR_FRACTION_BITS;
    return (regular - 1) * (d / regular) + (regular - 1) * (d % regular) / regular;
}

// Whether length is a near period of the rows; fills it in when it is.
bool Fits(NearPeriod& near, std::int64_t whole, float lowestDividend,
          std::int64_t length) noexcept {
    std::int64_t drop = whole * length;  // E
    for (int i = 0; i < near.count; ++i) {
        NearRow& row = near.rows[i];
        const std::int64_t numerator = length * row.fraction.scale;
        const std::int64_t d = row.fraction.denominator;
        row.perPeriod = (numerator + d / 2) / d;
        row.slip = numerator - row.perPeriod * d;
        if (std::abs(row.slip) * (std::int64_t{1} << NEAR_PERIOD_BITS) > d) return false;
        drop += row.perPeriod;
    }
    near.progression = {static_cast<double>(length) * lowestDividend - static_cast<double>(drop),
                        length};
    return true;
}

// Postcondition: when length != 0, every varying row has |slip| * 2^12 <=
// denominator, E = c * P + the sum of perPeriod, drift = fl(P * m) - E, and
// w(L) = fl(L * m) - total(L) grows by more than 0 per link wherever total grows
// by E per link: either N is exact (NominalIsExact, so w(L + P) - w(L) = drift
// exactly) or |drift| > 2^-51 * last * m, more than twice the largest rounding
// of L * m (at most 2^-53 * last * m) plus that of P * m. Proof: the integers
// are exact (scale <= 2^23, denominator <= 2^34, P <= 2^12).
NearPeriod FindNearPeriod(const WindowSearch& search, const Stretch& stretch) noexcept {
    const LeadRows& rows = search.rows;
    NearPeriod near;
    std::int64_t whole = 0;
    for (int i = 0; i < rows.count; ++i) {
        if (IsWhole(stretch, i)) ++whole;
        if (!Varies(stretch, i)) continue;
        NearRow& row = near.rows[near.count++];
        row.fraction = FractionOf(rows.normalised[i]);
        row.top = RegularTop(row.fraction.denominator);
    }
    std::int64_t length = 1;
    while (length <= LONGEST_EXACT_PERIOD && !Fits(near, whole, search.lowestDividend, length))
        ++length;
    if (length > LONGEST_EXACT_PERIOD) return {};
    if (NominalIsExact(search.lowestDividend, stretch.leads.last)) return near;
    const double rounding =
        DRIFT_ABOVE_ROUNDING * static_cast<double>(stretch.leads.last) * search.lowestDividend;
    while (!(std::fabs(near.progression.drift) > rounding)) {
        length *= 2;
        if (length > LONGEST_NEAR_PERIOD || !Fits(near, whole, search.lowestDividend, length))
            return {};
    }
    return near;
}

// How many links after lead keep every row's numerator regular, at most
// links; -1 when lead's own is not.
std::int64_t RegularLinks(const NearPeriod& near, std::int64_t lead, std::int64_t links) noexcept {
    for (int i = 0; i < near.count; ++i) {
        const NearRow& row = near.rows[i];
        const std::int64_t x = lead * row.fraction.scale % row.fraction.denominator;  // below 2^54
        if (x > row.top) return -1;
        if (row.slip > 0) links = std::min(links, (row.top - x) / row.slip);
        if (row.slip < 0) links = std::min(links, x / -row.slip);
    }
    return links;
}

// Postcondition: the first lead stake of range whose nominal profit lies in
// the window, or range.last + 1 when there is none.
// Proof (docs/profit-search.md, "Near period"): along a residue of L modulo
// P, take a run of links k = 0..K over which every varying row's fraction
// numerator x + k * slip stays within [0, top], top = the largest whole number
// <= denominator * (1 - 2^-18). There each row adds floor(L / n) + k *
// perPeriod (REGULAR_FRACTION_BITS), so total(L + kP) = total(L) + k * E and
// w = fl(L * m) - total moves the way drift points at every link
// (FindNearPeriod), or not at all when drift = 0 (then N is exact); N = fl(w)
// follows, rounding being monotone: the run enters the window at most once,
// found by EntryAlong. A lead stake whose fraction lies above top is evaluated
// on its own. Runs and single stakes cover the residue in order, so the first
// found is the first.
std::int64_t FirstInWindowByNearPeriod(const WindowSearch& search, const NearPeriod& near,
                                       LeadRange range) noexcept {
    const std::int64_t length = near.progression.length;
    std::int64_t first = range.last + 1;
    for (std::int64_t base = range.first; base < range.first + length && base <= range.last;
         ++base) {
        for (std::int64_t lead = base; lead < first;) {
            const std::int64_t links = RegularLinks(near, lead, (first - 1 - lead) / length);
            if (links < 0) {
                if (search.window.Contains(NominalAt(search, lead))) first = lead;
                lead += length;
                continue;
            }
            const std::int64_t entry =
                EntryAlong(search, near.progression, lead, NominalAt(search, lead), links);
            if (entry >= 0) first = entry;
            if (first <= lead + links * length) break;
            lead += (links + 1) * length;
        }
    }
    return first;
}

}  // namespace

bool SearchByNearPeriodOverLongRange(WindowSearch& search, const Stretch& stretch, LeadRange range,
                                     std::int64_t& found) noexcept {
    // A stretch with an exact period is that shortcut's, whether it is on or not.
    if (HasExactPeriod(search, stretch)) return false;
    const NearPeriod near = FindNearPeriod(search, stretch);
    const std::int64_t length = near.progression.length;
    if (length == 0 || range.last - range.first < LEAST_PERIODS_IN_RANGE * length) return false;
    found = FirstInWindowByNearPeriod(search, near, range);
    return true;
}

}  // namespace stakecalc::detail::profit
