#include "window_lattice.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace stakecalc::detail::bet {

namespace {

using Wide = __int128;

// Lovasz's condition with the usual 0.99: each Gram-Schmidt length is at
// least sqrt(0.99 - 1/4) > 0.86 of the one before, so no direction is much
// shorter than the lattice's shortest vector.
constexpr double LOVASZ = 0.99;
// LLL ends within O(d^2 log(longest / shortest)) swaps, some hundreds here;
// the cap only guards against rounding making it cycle: any basis lists the
// same points.
constexpr int MOST_REDUCTION_ROUNDS = 2000;
// A multiplier or an entry this large means the rounding has gone wrong; the
// reduction stops there, its basis still a basis.
constexpr double LARGEST_MULTIPLE = 0x1p40;
constexpr double LARGEST_ENTRY = 0x1p80;
// The enumeration's ranges, widened against rounding (see List's proof).
constexpr double RADIUS_ROOM = 0x1p-20;
constexpr double CENTRE_ROOM = 0x1p-20;
constexpr double CARRIED_ROOM = 0x1p-40;

double Dot(const std::array<double, LATTICE_DIMENSION>& a,
           const std::array<double, LATTICE_DIMENSION>& b, int dimension) noexcept {
    double sum = 0.0;
    for (int i = 0; i < dimension; ++i) sum += a[i] * b[i];
    return sum;
}

// The enumeration works in 64 bits: with entries and offsets below
// LARGEST_NARROW and coefficients below LARGEST_COEFFICIENT every sum of at
// most LATTICE_DIMENSION products it forms stays below 2^63. Far beyond
// what a reduced basis meets (its coefficients are those of points near
// the box); past them the stretch is listed one lead stake at a time.
constexpr double LARGEST_NARROW = 0x1p44;
constexpr double LARGEST_COEFFICIENT = 0x1p16;

// Floor and ceiling of a / b for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t q = a / b;
    return q * b < a ? q + 1 : q;
}

// Through 64 bits where x fits: the 128-bit conversion is a library call.
double ToDouble(Wide x) noexcept {
    constexpr Wide narrow = Wide{1} << 62;
    return x > -narrow && x < narrow ? static_cast<double>(static_cast<std::int64_t>(x))
                                     : static_cast<double>(x);
}

double Magnitude(Wide x) noexcept { return std::fabs(ToDouble(x)); }

// floor, ceil and the nearest integer through a 64-bit conversion: where the
// target has no SSE4.1 (the Windows build's baseline) the library's are
// calls, and they took the Windows build of `bet 677308200 ...` from 10.6 to
// 12.0 ms. Precondition: |x| < 2^62.
double Floor(double x) noexcept {
    assert(std::fabs(x) < 0x1p62);
    const double t = static_cast<double>(static_cast<std::int64_t>(x));
    return t > x ? t - 1.0 : t;
}
double Ceil(double x) noexcept { return -Floor(-x); }
double Nearest(double x) noexcept { return Floor(x + 0.5); }

}  // namespace

// Each x_j takes at most 1 + 2R / |b*_j| values once those above it are
// fixed (R the radius of the ball about the unit box): the enumeration meets
// at most the product over j >= 1 of lines, each costing about a step per
// coordinate, and at most that times 1 + 2R / |b*_0| points, each checked
// against the windows left out.
double WindowLattice::MostWork(int count) const noexcept {
    const double diameter = std::sqrt(static_cast<double>(dimension_));
    double lines = 1.0;
    for (int j = 1; j < dimension_; ++j) lines *= 1.0 + diameter / std::sqrt(starNorm_[j]);
    const double points = lines * (1.0 + diameter / std::sqrt(starNorm_[0]));
    return lines * dimension_ + points * (count - (dimension_ - 1));
}

WindowLattice::Real WindowLattice::Scaled(int j) const noexcept {
    Real row{};
    for (int i = 0; i < dimension_; ++i) row[i] = ToDouble(basis_[j][i]) * scale_[i];
    return row;
}

void WindowLattice::Orthogonalise(const std::array<Real, LATTICE_DIMENSION>& rows) noexcept {
    for (int j = 0; j < dimension_; ++j) {
        Real b = rows[j];
        for (int k = 0; k < j; ++k) {
            mu_[j][k] = Dot(b, star_[k], dimension_) / starNorm_[k];
            for (int i = 0; i < dimension_; ++i) b[i] -= mu_[j][k] * star_[k][i];
        }
        star_[j] = b;
        starNorm_[j] = Dot(b, b, dimension_);
    }
}

// Only speed depends on the scale a basis was reduced in: another box with
// the same lattice lists the same points through it, so the basis is kept
// while the stretch's length stays within a factor REDUCED_LENGTHS of the
// one it was reduced for and each width within REDUCED_WIDTHS (a block's
// windows narrow and widen from one box to the next; reduced for each box,
// near-tied books of three rows took a fifth more). Kept to a factor of 4 in
// both, `bet 677308200 0x1.f3017cp+1 ...` took 74.4 million instructions,
// so 67.8; to 8 in both, 131.
constexpr double REDUCED_LENGTHS = 2.0;
constexpr double REDUCED_WIDTHS = 8.0;

bool WindowLattice::Keeps(const Windows& windows, int count, std::int64_t length) const noexcept {
    if (!reduced_ || dimension_ - 1 > count) return false;
    const auto near = [](double scale, double reducedScale, double factor) {
        return scale <= factor * reducedScale && reducedScale <= factor * scale;
    };
    if (!near(1.0 / static_cast<double>(length + 1), scale_[0], REDUCED_LENGTHS)) return false;
    for (int i = 1; i < dimension_; ++i) {
        const ResidueWindow& window = windows[i - 1];
        if (window.denominator != denominator_[i] || window.DownStep() != step_[i] ||
            !near(1.0 / static_cast<double>(window.Width()), scale_[i], REDUCED_WIDTHS))
            return false;
    }
    return true;
}

void WindowLattice::Reduce(const Windows& windows, int count, std::int64_t length) noexcept {
    ReduceBasis(windows, std::min(count, PLANE_WINDOWS), length);
    const double planeWork = MostWork(count);
    if (count > PLANE_WINDOWS && reduced_ && planeWork > MOST_PLANE_WORK) {
        const WindowLattice plane = *this;
        ReduceBasis(windows, std::min(count, LATTICE_WINDOWS), length);
        if (!reduced_ || MostWork(count) > planeWork) *this = plane;
    }
    for (int j = 0; j < dimension_; ++j) {
        for (int i = 0; i < dimension_; ++i) {
            if (Magnitude(basis_[j][i]) > LARGEST_NARROW) reduced_ = false;
            narrow_[j][i] = static_cast<std::int64_t>(basis_[j][i]);
        }
    }
    Fit(windows, count, length);
}

void WindowLattice::Fit(const Windows& windows, int count, std::int64_t length) noexcept {
    length_ = std::max(length_, length);
    // L falls by narrow_[0][0] from one point of a line to the next: each
    // other window's residue moves by that many down steps (fall and the
    // down step below D <= 2^31, so their product stays in 64 bits).
    for (int i = dimension_ - 1; i < count; ++i) {
        const std::int64_t d = windows[i].denominator;
        const std::int64_t fall = (narrow_[0][0] % d + d) % d;
        lineMove_[i] = fall * windows[i].DownStep() % d;
        stepped_[i] = windows[i].SteppedMoves(lineMove_[i]);
    }
}

void WindowLattice::ReduceBasis(const Windows& windows, int taken, std::int64_t length) noexcept {
    assert(taken >= 1 && taken <= LATTICE_WINDOWS && length >= 0 &&
           length < (std::int64_t{1} << 31));
    const int m = taken;
    dimension_ = m + 1;
    length_ = length;
    basis_ = {};
    scale_[0] = 1.0 / static_cast<double>(length + 1);
    basis_[0][0] = 1;
    for (int i = 1; i <= m; ++i) {
        const ResidueWindow& window = windows[i - 1];
        assert(window.denominator >= 1 && window.denominator <= (std::int64_t{1} << 31) &&
               window.Width() < window.denominator);
        scale_[i] = 1.0 / static_cast<double>(window.Width());
        denominator_[i] = window.denominator;
        step_[i] = window.DownStep();
        basis_[0][i] = window.DownStep();
        basis_[i][i] = window.denominator;
    }
    std::array<Real, LATTICE_DIMENSION> rows{};
    for (int j = 0; j < dimension_; ++j) rows[j] = Scaled(j);
    Orthogonalise(rows);
    reduced_ = false;
    int k = 1;
    for (int round = 0; round < MOST_REDUCTION_ROUNDS; ++round) {
        if (k >= dimension_) {
            Orthogonalise(rows);  // the coefficients exact to the basis again
            reduced_ = std::all_of(starNorm_.begin(), starNorm_.begin() + dimension_,
                                   [](double norm) { return norm > 0.0 && std::isfinite(norm); });
            return;
        }
        bool reduced = false;
        for (int j = k - 1; j >= 0; --j) {
            if (!(std::fabs(mu_[k][j]) <= LARGEST_MULTIPLE)) return;
            const double q = Nearest(mu_[k][j]);
            if (q == 0.0) continue;
            const Wide multiple = static_cast<Wide>(q);
            for (int i = 0; i < dimension_; ++i) {
                if (Magnitude(basis_[j][i]) > LARGEST_ENTRY) return;
            }
            for (int i = 0; i < dimension_; ++i) basis_[k][i] -= multiple * basis_[j][i];
            for (int i = 0; i < dimension_; ++i) {
                if (Magnitude(basis_[k][i]) > LARGEST_ENTRY) return;
            }
            // b_k - q b_j: its Gram-Schmidt vector stays, its coefficients
            // on the vectors before j shift by q times b_j's.
            for (int l = 0; l < j; ++l) mu_[k][l] -= q * mu_[j][l];
            mu_[k][j] -= q;
            reduced = true;
        }
        if (reduced) rows[k] = Scaled(k);
        if (starNorm_[k] >= (LOVASZ - mu_[k][k - 1] * mu_[k][k - 1]) * starNorm_[k - 1]) {
            ++k;
        } else {
            std::swap(basis_[k], basis_[k - 1]);
            std::swap(rows[k], rows[k - 1]);
            Orthogonalise(rows);
            k = std::max(k - 1, 1);
        }
    }
}

// The stretch's points: u in [0, top - bottom], each o_i in [0, width_i - 1].
struct WindowLattice::Search {
    const WindowLattice& lattice;
    const Windows& windows;
    int count;
    std::int64_t top;
    int most;
    JointHits& hits;
    int& hitCount;
    Point high{};   // the box: every coordinate from 0 up to high
    Real centre{};  // the box's centre less the offset, scaled, in Gram-Schmidt terms
    // Per level: the coefficient, its last value, its centre, the squared
    // radius left to it, and the point offset + sum over levels >= it.
    Real x{};
    Real last{};
    Real middle{};
    Real reachLeft{};
    // Per level, how far from its centre the box lets the coefficient lie:
    // x_j - c_j = (q - m) . b*_j / |b*_j|^2 for a point q of the box about
    // its centre m, at most sum_i |b*_j,i| (half the box's width in i) over
    // |b*_j|^2, whatever the levels above chose. Often tighter than the ball.
    Real boxReach{};
    std::array<Point, LATTICE_DIMENSION> at{};
    bool outOfRange = false;  // a coefficient passed LARGEST_COEFFICIENT

    // Every point base + t * basis_0 in the box.
    bool Line(const Point& base) noexcept {
        const int d = lattice.dimension_;
        const Point& step = lattice.narrow_[0];
        std::int64_t from = std::numeric_limits<std::int64_t>::min();
        std::int64_t to = std::numeric_limits<std::int64_t>::max();
        for (int i = 0; i < d; ++i) {
            if (step[i] == 0) {
                if (base[i] < 0 || base[i] > high[i]) return true;
            } else if (step[i] > 0) {
                from = std::max(from, CeilDiv(-base[i], step[i]));
                to = std::min(to, FloorDiv(high[i] - base[i], step[i]));
            } else {
                from = std::max(from, CeilDiv(base[i] - high[i], -step[i]));
                to = std::min(to, FloorDiv(base[i], -step[i]));
            }
            if (from > to) return true;
        }
        const std::int64_t fall = step[0];
        const std::int64_t first = top - (base[0] + from * fall);
        const std::int64_t last = to - from;
        // Along the line every other window's residue moves by a fixed amount:
        // StepsIntoWithin passes only points outside that window.
        std::array<std::int64_t, MOST_WINDOWS> start;
        const int taken = d - 1;
        for (int i = taken; i < count; ++i) start[i] = windows[i].Residue(first);
        const auto residue = [&](int i, std::int64_t t) {
            return (start[i] + t * lattice.lineMove_[i]) % windows[i].denominator;
        };
        for (std::int64_t t = 0; t <= last;) {
            for (bool moved = true; moved;) {
                moved = false;
                for (int i = taken; i < count; ++i) {
                    const std::int64_t into = windows[i].StepsIntoWithin(
                        residue(i, t), lattice.lineMove_[i], last - t, lattice.stepped_[i]);
                    if (into < 0) return true;
                    if (into > 0) {
                        t += into;
                        moved = true;
                    }
                }
            }
            if (hitCount == most) return false;
            hits[hitCount++] = first - t * fall;
            ++t;
        }
        return true;
    }

    // Every point within the ball of squared radius left about the centre,
    // level by level from the last: each level's x runs over its range with
    // those above it fixed, and at level 0 Line lists the points of a line
    // (a loop rather than a recursion: on Windows every call saves the
    // registers that hold the doubles); false once more than most are found,
    // or out of range.
    bool Levels(double left, const Point& base) noexcept {
        const int d = lattice.dimension_;
        int level = d - 1;
        if (!Enter(level, left, base)) return false;
        for (;;) {
            if (x[level] > last[level]) {
                if (++level == d) return true;
                Next(level);
                continue;
            }
            CountWalkMove();
            if (level == 1) {
                if (!Line(at[1])) return false;
                Next(1);
                continue;
            }
            const double off = x[level] - middle[level];
            if (!Enter(level - 1, reachLeft[level] - lattice.starNorm_[level] * off * off,
                       at[level]))
                return false;
            --level;
        }
    }

    // Starts x_level at the first value within reach of the ball of squared
    // radius left, given those above it (base the point they lead to).
    bool Enter(int level, double left, const Point& base) noexcept {
        const int d = lattice.dimension_;
        double centreHere = centre[level];
        double carried = 0.0;
        for (int k = level + 1; k < d; ++k) {
            centreHere -= lattice.mu_[k][level] * x[k];
            carried += std::fabs(x[k]);
        }
        const double reach =
            std::min(std::sqrt(std::max(0.0, left) / lattice.starNorm_[level]), boxReach[level]);
        const double room = reach * RADIUS_ROOM + CENTRE_ROOM + carried * CARRIED_ROOM;
        const double low = centreHere - reach - room;
        const double high = centreHere + reach + room;
        if (!(std::fabs(low) <= LARGEST_COEFFICIENT && std::fabs(high) <= LARGEST_COEFFICIENT)) {
            outOfRange = true;
            return false;
        }
        x[level] = Ceil(low);
        last[level] = Floor(high);
        middle[level] = centreHere;
        reachLeft[level] = left;
        const Point& step = lattice.narrow_[level];
        const auto start = static_cast<std::int64_t>(x[level]);
        for (int i = 0; i < d; ++i) at[level][i] = base[i] + start * step[i];
        return true;
    }

    void Next(int level) noexcept {
        x[level] += 1.0;
        const Point& step = lattice.narrow_[level];
        for (int i = 0; i < lattice.dimension_; ++i) at[level][i] += step[i];
    }
};

// Proof: the lead stakes of [bottom, top] inside the m windows taken are
// exactly the points (u, o) of the lattice's coset in the box, L = top - u,
// and Line lists with exact integers every point of a line base + t * b_0
// whose every coordinate lies within the box, passing along it (by
// StepsIntoWithin) only points outside one of the windows left out. Every
// point of the box lies in the ball about its centre through its corners,
// and for a point offset + sum x_j b_j the squared scaled distance to the
// centre is sum_j |b*_j|^2 (x_j - c_j)^2 with c_j = centre_j - sum_{k > j}
// mu_kj x_k: so each x_j lies within sqrt(left / |b*_j|^2) of c_j, left what
// the levels above leave of the radius, and within boxReach_j of it, and
// Levels tries every such x_j.
// Only rounding could narrow these ranges: the offset is first moved to the
// nearest plane point (Babai), exactly, so that every scaled quantity is of
// the size of the box; the ranges are then widened by 2^-20 of their reach,
// 2^-20 and 2^-40 of the x carried, far above the rounding of the handful of
// operations on such numbers (2^-50 of them). Where a basis, an offset or a
// coefficient passes the 64-bit ranges, ListOneByOne lists the same set.
bool WindowLattice::List(const Windows& windows, int count, std::int64_t bottom, std::int64_t top,
                         int most, JointHits& hits, int& hitCount) const noexcept {
    assert(bottom >= 1 && bottom <= top && top - bottom <= length_ &&
           top < (std::int64_t{1} << 31) && most >= 1 && most <= JOINT_HIT_CAPACITY);
    if (!reduced_) return ListOneByOne(windows, count, bottom, top, most, hits, hitCount);
    hitCount = 0;
    const int d = dimension_;
    Search search{*this, windows, count, top, most, hits, hitCount};
    search.high[0] = top - bottom;
    Vector offset{};  // a point of the lattice's coset
    for (int i = 1; i < d; ++i) {
        const ResidueWindow& window = windows[i - 1];
        offset[i] = window.OffsetFromLow(window.Residue(top));
        search.high[i] = window.Width() - 1;
    }
    const auto target = [&](Real& scaled) {
        for (int i = 0; i < d; ++i) {
            const double middle = 0.5 * static_cast<double>(search.high[i]);
            scaled[i] = (middle - ToDouble(offset[i])) * scale_[i];
        }
    };
    // The offset moved to the plane point nearest the box's centre (Babai).
    // A first rounding by more than LARGEST_COEFFICIENT may leave it a long
    // vector away, so it is rounded again from there; within it, in 64 bits.
    Point base{};
    for (int pass = 0; pass < 2; ++pass) {
        Real scaled;
        target(scaled);
        std::array<double, LATTICE_DIMENSION> nearest{};
        bool near = true;
        for (int j = d - 1; j >= 0; --j) {
            double c = Dot(scaled, star_[j], d) / starNorm_[j];
            for (int k = j + 1; k < d; ++k) c -= mu_[k][j] * nearest[k];
            if (!(std::fabs(c) <= LARGEST_MULTIPLE))
                return ListOneByOne(windows, count, bottom, top, most, hits, hitCount);
            nearest[j] = Nearest(c);
            near = near && std::fabs(nearest[j]) <= LARGEST_COEFFICIENT;
        }
        if (near) {
            for (int i = 0; i < d; ++i) {
                if (Magnitude(offset[i]) > LARGEST_NARROW)
                    return ListOneByOne(windows, count, bottom, top, most, hits, hitCount);
                base[i] = static_cast<std::int64_t>(offset[i]);
            }
            for (int j = 0; j < d; ++j) {
                const auto x = static_cast<std::int64_t>(nearest[j]);
                for (int i = 0; i < d; ++i) base[i] += x * narrow_[j][i];
            }
            for (int i = 0; i < d; ++i) offset[i] = base[i];
            break;
        }
        for (int j = 0; j < d; ++j) {
            for (int i = 0; i < d; ++i) offset[i] += static_cast<Wide>(nearest[j]) * basis_[j][i];
        }
        if (pass == 1) return ListOneByOne(windows, count, bottom, top, most, hits, hitCount);
    }
    Real scaled;
    target(scaled);
    Real half{};  // the box's half widths, scaled
    for (int i = 0; i < d; ++i) half[i] = 0.5 * static_cast<double>(search.high[i]) * scale_[i];
    const double radius = Dot(half, half, d);
    for (int j = 0; j < d; ++j) {
        search.centre[j] = Dot(scaled, star_[j], d) / starNorm_[j];
        double reach = 0.0;
        for (int i = 0; i < d; ++i) reach += std::fabs(star_[j][i]) * half[i];
        search.boxReach[j] = reach / starNorm_[j];
    }
    if (!search.Levels(radius * (1.0 + RADIUS_ROOM), base))
        return search.outOfRange && ListOneByOne(windows, count, bottom, top, most, hits, hitCount);
    std::sort(hits.begin(), hits.begin() + hitCount, std::greater<std::int64_t>());
    return true;
}

const WindowLattice& WindowLattices::For(const Windows& windows, int count,
                                         std::int64_t length) noexcept {
    ++clock_;
    int oldest = 0;
    for (int k = 0; k < KEPT; ++k) {
        if (used_[k] != 0 && lattices_[k].Keeps(windows, count, length)) {
            used_[k] = clock_;
            lattices_[k].Fit(windows, count, length);
            return lattices_[k];
        }
        if (used_[k] < used_[oldest]) oldest = k;
    }
    used_[oldest] = clock_;
    lattices_[oldest].Reduce(windows, count, length);
    return lattices_[oldest];
}

// Not met on any sheet kept: every lead stake one by one, still exact.
bool WindowLattice::ListOneByOne(const Windows& windows, int count, std::int64_t bottom,
                                 std::int64_t top, int most, JointHits& hits,
                                 int& hitCount) noexcept {
    hitCount = 0;
    for (std::int64_t leadStake = top; leadStake >= bottom; --leadStake) {
        bool every = true;
        for (int i = 0; i < count && every; ++i)
            every = windows[i].Holds(windows[i].Residue(leadStake));
        if (!every) continue;
        if (hitCount == most) return false;
        hits[hitCount++] = leadStake;
    }
    return true;
}

}  // namespace stakecalc::detail::bet
