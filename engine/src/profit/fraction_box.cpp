#include "fraction_box.h"

#include <cmath>

#include "shortcut_switch.h"

namespace stakecalc::detail::profit {

namespace {

// The numerators the window leaves each varying row over a block: at least
// least (0 for a row left unbounded), or none at all (empty).
struct FractionBox {
    bool empty = false;
    int count = 0;
    std::array<BoxRow, RUNNER_COUNT> rows{};
};

// Rounding of the box's bound, relative to its terms (below 2^-49 of them,
// some fifteen roundings of u each), taken eight times over.
constexpr double BOX_ROUNDING = 0x1p-46;

// Most ranges end within a few lead stakes of their start: the box waits until
// a plain scan of this many lead stakes of the search has found nothing. Only
// speed depends on it.
constexpr std::int64_t SCAN_BEFORE_BOX = 64;

// A shorter block gives a tighter box (theta taken at its far end, the slow
// rows' tops), a longer one spreads the box's cost (about that of a thousand
// visits) over more lead stakes, so each block's length follows what the last
// one visited. The lengths decide only the cost.
constexpr std::int64_t FIRST_VISITED_BLOCK = 4096;
constexpr std::int64_t SHORTEST_VISITED_BLOCK = 1024;
constexpr std::int64_t LONGEST_VISITED_BLOCK = std::int64_t{1} << 22;
constexpr std::int64_t FEWEST_BOX_VISITS = 1024;  // fewer: the next block is twice as long
constexpr std::int64_t MOST_BOX_VISITS = 4096;    // more: half as long

// The largest numerator of each row over the block: x_i(A) + (B - A) * scale
// while that stays below D_i, else D_i - 1.
std::array<std::int64_t, RUNNER_COUNT> TopNumerators(const FractionBox& box,
                                                     LeadRange block) noexcept {
    std::array<std::int64_t, RUNNER_COUNT> top{};
    for (int i = 0; i < box.count; ++i) {
        const RowFraction& f = box.rows[i].fraction;
        const std::int64_t first = block.first * f.scale % f.denominator;
        const std::int64_t rise = (block.last - block.first) * f.scale;  // below 2^55
        top[i] = rise <= f.denominator - 1 - first ? first + rise : f.denominator - 1;
    }
    return top;
}

// Postcondition: every lead stake of block (inside the stretch) whose nominal
// profit lies in the window has each varying row's fraction numerator x at
// least that row's least; when empty, there is none.
// Proof: a varying row adds at least floor(q) = q - x / D, so total >= c * L +
// J + L * C - sum x_i / D_i, and a chosen L has L * m > low + total (see
// Window): sum x_i / D_i > low + J - L * base >= theta = low + J - max(A * rho,
// B * rho) over the block [A, B], rho >= base the rate's upper end. Each x_i
// is at most top_i (TopNumerators), so row j needs x_j > D_j * (theta - sum
// over the other rows of top_i / D_i), a bound computed to within
// BOX_ROUNDING of its terms and lowered by that, so least never exceeds the
// whole x_j it admits; a bound of top_j or more admits none.
FractionBox BoxForWindow(const WindowSearch& search, const Stretch& stretch, const Rate& rate,
                         LeadRange block) noexcept {
    FractionBox box;
    for (int i = 0; i < search.rows.count; ++i) {
        if (Varies(stretch, i))
            box.rows[box.count++].fraction = FractionOf(search.rows.normalised[i]);
    }
    const double rho = rate.value + rate.margin;
    const double reach =
        std::max(static_cast<double>(block.first) * rho, static_cast<double>(block.last) * rho);
    const double low = static_cast<double>(search.window.low);
    const double steady = static_cast<double>(stretch.steadyTotal);
    const double theta = (low + steady) - reach;
    const double size = std::fabs(low) + std::fabs(steady) + std::fabs(reach) + RUNNER_COUNT;
    const std::array<std::int64_t, RUNNER_COUNT> top = TopNumerators(box, block);
    for (int j = 0; j < box.count; ++j) {
        double others = 0.0;  // sum over the other rows of top / D
        for (int i = 0; i < box.count; ++i) {
            if (i != j)
                others += static_cast<double>(top[i]) /
                          static_cast<double>(box.rows[i].fraction.denominator);
        }
        const double d = static_cast<double>(box.rows[j].fraction.denominator);
        const double bound = (theta - others) * d;
        const double least = bound - (d * size + std::fabs(bound)) * BOX_ROUNDING;
        if (!std::isfinite(least) || least < 1.0) continue;  // left unbounded
        if (least >= static_cast<double>(top[j])) {
            box.empty = true;
            return box;
        }
        box.rows[j].least = static_cast<std::int64_t>(least);
    }
    return box;
}

// Whether every bounded row's numerator at the lead stake lies in its box.
bool InWholeBox(const FractionBox& box, std::int64_t lead) noexcept {
    for (int j = 0; j < box.count; ++j) {
        const BoxRow& row = box.rows[j];
        if (row.least > 0 && lead * row.fraction.scale % row.fraction.denominator < row.least)
            return false;
    }
    return true;
}

// The bounded rows' shares of their numerators; 2 for an unbounded row.
std::array<double, RUNNER_COUNT> BoxShares(const FractionBox& box) noexcept {
    std::array<double, RUNNER_COUNT> share{};
    for (int j = 0; j < box.count; ++j) {
        const BoxRow& row = box.rows[j];
        const double d = static_cast<double>(row.fraction.denominator);
        share[j] =
            row.least > 0 ? static_cast<double>(row.fraction.denominator - row.least) / d : 2.0;
    }
    return share;
}

// A box one numerator wide (no move lands in it again): each lead stake in it
// in turn.
std::int64_t WalkNarrowBox(const WindowSearch& search, const BoxRow& row, std::int64_t lead,
                           LeadRange block) noexcept {
    for (; lead <= block.last; lead = NextInBox(row, lead + 1, block.last)) {
        if (search.window.Contains(NominalAt(search, lead))) return lead;
    }
    return block.last + 1;
}

// Postcondition: the first lead stake of block whose nominal profit lies in
// the window, or block.last + 1 when there is none, given a box of the block
// (BoxForWindow) with at least one row bounded.
// Proof: the lead stakes whose numerators lie in the narrowest row's box are
// visited in order (NextInBox for the first, NextMoveInBox after it); the
// sieve row's numerator moves by each gap's own move mod its denominator; every
// one that lies in the whole box (the sieve's, then InWholeBox) is evaluated,
// and no other can be in the window (BoxForWindow).
// The loop runs once per lead stake in the walked row's box, so it carries
// only one more row's numerator (the sieve, the narrowest of the others) and
// is kept free of branches that depend on the walked row's numerator, which
// do not predict; only when the sieve lets a lead stake through are the
// remaining rows' numerators taken.
std::int64_t FirstInWindowByFractionBox(const WindowSearch& search, const FractionBox& box,
                                        LeadRange block, std::int64_t& visits) noexcept {
    const std::array<double, RUNNER_COUNT> share = BoxShares(box);
    const int walked = NarrowestRow(share, 0, box.count);
    const int other = NarrowestRow(share, 0, box.count, walked);
    const BoxRow& row = box.rows[walked];
    const BoxGaps gaps = GapsOfBox(row);
    std::int64_t lead = NextInBox(row, block.first, block.last);
    if (lead > block.last) return block.last + 1;
    if (gaps.forward < 0 || gaps.backward < 0) return WalkNarrowBox(search, row, lead, block);
    const BoxRow& sieve = box.rows[other < 0 ? walked : other];
    const RowFraction& s = sieve.fraction;
    const std::int64_t sieveForward = gaps.forward * s.scale % s.denominator;
    const std::int64_t sieveBackward = gaps.backward * s.scale % s.denominator;
    std::int64_t y = lead * s.scale % s.denominator;  // below 2^54
    // The walked row's numerator moves within its box, without wrapping.
    std::int64_t x = lead * row.fraction.scale % row.fraction.denominator;
    while (lead <= block.last) {
        ++visits;
        if (y >= sieve.least && InWholeBox(box, lead) &&
            search.window.Contains(NominalAt(search, lead)))
            return lead;
        const BoxMove move = NextMoveInBox(row, gaps, x);
        const std::int64_t forward = move != BoxMove::Backward ? -1 : 0;  // masks
        const std::int64_t backward = move != BoxMove::Forward ? -1 : 0;
        lead += (forward & gaps.forward) + (backward & gaps.backward);
        x += (forward & gaps.up) - (backward & gaps.down);
        std::int64_t moved = y + (forward & sieveForward) + (backward & sieveBackward);
        moved -= moved >= s.denominator ? s.denominator : 0;
        y = moved >= s.denominator ? moved - s.denominator : moved;  // below 2 * d after the first
    }
    return block.last + 1;
}

// The first lead stake of range whose nominal profit lies in the window, or
// range.last + 1: by the fraction box over consecutive blocks.
std::int64_t WalkForWindow(const WindowSearch& search, const Stretch& stretch,
                           LeadRange range) noexcept {
    const Rate rate = BaseRate(search.rows, stretch, search.lowestDividend);
    std::int64_t length = FIRST_VISITED_BLOCK;
    for (std::int64_t from = range.first; from <= range.last;) {
        const LeadRange block{from, std::min(range.last, from + length - 1)};
        const FractionBox box = BoxForWindow(search, stretch, rate, block);
        bool bounded = false;
        for (int j = 0; j < box.count; ++j) bounded = bounded || box.rows[j].least > 0;
        std::int64_t visits = 0;
        const std::int64_t found = box.empty ? block.last + 1
                                   : bounded
                                       ? FirstInWindowByFractionBox(search, box, block, visits)
                                       : ScanForWindow(search, block);
        if (found <= block.last) return found;
        if (!bounded && !box.empty) visits = block.last - block.first + 1;
        from = block.last + 1;
        if (visits < FEWEST_BOX_VISITS) length = std::min(2 * length, LONGEST_VISITED_BLOCK);
        if (visits > MOST_BOX_VISITS) length = std::max(length / 2, SHORTEST_VISITED_BLOCK);
    }
    return range.last + 1;
}

}  // namespace

std::int64_t NextInBox(const BoxRow& row, std::int64_t from, std::int64_t last) noexcept {
    const RowFraction& f = row.fraction;
    const std::int64_t at = from * f.scale % f.denominator;  // below 2^54
    if (at >= row.least) return from;
    // (at + scale * x) mod d >= least with at < least: scale * x mod d in
    // [least - at, d - 1 - at], a range that does not wrap.
    const std::int64_t x = LeastMultiplierInWindow(f.scale % f.denominator, f.denominator,
                                                   row.least - at, f.denominator - 1 - at);
    if (x < 0 || x > last - from) return last + 1;
    return from + x;
}

BoxGaps GapsOfBox(const BoxRow& row) noexcept {
    const std::int64_t d = row.fraction.denominator;
    const std::int64_t w = d - row.least;
    BoxGaps gaps;
    if (w < 2) return gaps;
    const std::int64_t a = row.fraction.scale % d;
    gaps.forward = LeastMultiplierInWindow(a, d, 1, w - 1);
    gaps.backward = LeastMultiplierInWindow(a, d, d - w + 1, d - 1);
    if (gaps.forward > 0) gaps.up = gaps.forward * row.fraction.scale % d;
    if (gaps.backward > 0) gaps.down = d - gaps.backward * row.fraction.scale % d;
    return gaps;
}

// Proof: scale and d are coprime (a power of two and an odd d, or scale 1),
// so a move by g < d shifts x by some whole e != 0 with x + e in the box:
// e in [1, w - 1] (then g >= forward) or -e in [1, w - 1] (g >= backward); d -
// forward shifts by -up, so forward + backward <= d. If neither lands,
// forward + backward shifts by up - down and lands, as x + up > d - 1 and x -
// down < least; a landing g below it raising x by e has e < up (x + e <= d - 1
// < x + up), so g > forward and g - forward lowers by up - e < w: g >= forward
// + backward; one lowering x likewise. The same argument shows that when only
// one lands, no g of the other kind below it lands.
BoxMove NextMoveInBox(const BoxRow& row, const BoxGaps& gaps, std::int64_t x) noexcept {
    const bool forward = x + gaps.up <= row.fraction.denominator - 1;
    const bool backward = x - gaps.down >= row.least;
    if (forward && (!backward || gaps.forward < gaps.backward)) return BoxMove::Forward;
    if (backward) return BoxMove::Backward;
    return BoxMove::Both;
}

bool SearchByFractionBox(WindowSearch& search, const Stretch& stretch, LeadRange range,
                         std::int64_t& found) noexcept {
    if (!Uses(Shortcut::ProfitFractionBox)) return false;
    const std::int64_t plain = std::max<std::int64_t>(0, SCAN_BEFORE_BOX - search.scanned);
    const LeadRange scanned{range.first, std::min(range.last, range.first + plain - 1)};
    search.scanned += scanned.last - scanned.first + 1;
    found = ScanForWindow(search, scanned);
    if (found <= scanned.last || scanned.last >= range.last) return true;
    found = WalkForWindow(search, stretch, {scanned.last + 1, range.last});
    return true;
}

}  // namespace stakecalc::detail::profit
