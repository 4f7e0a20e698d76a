// Relaxation (docs/search-bound.md): the ranges of lead stakes outside which
// no step can profit, from the linear conditions on L and the stakes'
// fractions with tied rows merged and near-tied rows tied by integer
// relations. In Bet's list after the fraction bound, before the period shift;
// it waits for a long run of failures and costs nothing until then.
//
// Claim (postcondition of RelaxLeadStakes): every lead stake in [lowest, top]
// that lies in none of the returned ranges fails.
// Proof: for an accepted L, per row r, fl(s_r * d_r) >= T + 1, so s_r * d_r >=
// T + 1 - 2^-19 (doubles below 2^34 lie at most 2^-18 apart), that is
//   (d_r alpha_r - A) L - d_r f_r + F >= 1 - 2^-19,
// alpha = 1 / n, A the sum of the alpha, F the sum of the fractions f = L alpha
// - s, each in [-2^-23, 1] (fl(L / n) rounds up to the next integer only
// within 2^-23 of it); rows with equal n have equal stakes and one f. For two
// rows a, b: f_a - f_b = L (alpha_a - alpha_b) - w, w = s_a - s_b an integer in
// the range the fraction limits leave. So for some choice of every relation's
// w (a case) the point (L, f) satisfies a linear system; a case's range
// leaves out only L for which CertifiesEmpty proved that system infeasible.
#pragma once

#include <array>
#include <cstdint>

#include "bet_search.h"
#include "deferred.h"
#include "lead_steps.h"
#include "small_simplex.h"
#include "wide_rate.h"

namespace stakecalc::detail::bet {

// A linear condition on x = (L, f_1, ..., f_v): coefficient . x >= least, the
// coefficient of L being coefficient[0] + leadLow. size bounds the sum of the
// terms' magnitudes over the box, and the error of the coefficients, 2^-60
// of it at most; the rounding of a certificate is measured against it.
struct LeadCondition {
    std::array<double, MOST_LP_COLUMNS> coefficient{};
    double leadLow = 0.0;
    double least = 0.0;
    double size = 0.0;
};

inline constexpr int MOST_CONDITIONS = 13;  // five rows, four relations of two each

struct LeadSystem {
    int fractionCount = 0;  // v; x has 1 + v coordinates
    int count = 0;
    std::array<LeadCondition, MOST_CONDITIONS> condition{};
};

// 2^-40 of the terms' sizes: the coefficients are within 2^-60 of them and a
// combination of a dozen of them rounds by at most 32u more, so this covers
// the rounding some 2^8 times over.
inline constexpr double CERTIFICATE_ROOM = 0x1p-40;

// Postcondition: true only when no real x with L in [lowestLead, highestLead]
// and every f in [-FRACTION_BELOW, 1] meets every condition of the system.
// Proof: for multipliers y >= 0 every such x has c . x >= beta, c = sum y_k
// coefficient_k, beta = sum y_k least_k; the largest c . x over the box is the
// sum over coordinates of the larger of c_i at the two ends; CERTIFICATE_ROOM
// covers the rounding of the coefficients and of these sums.
bool CertifiesEmpty(const LeadSystem& system, const std::array<double, MOST_CONDITIONS>& multiplier,
                    double lowestLead, double highestLead) noexcept;

inline constexpr int MOST_CASES = 64;

struct LeadRange {
    std::int64_t lowest;
    std::int64_t highest;
};

inline constexpr LeadRange NO_LEADS{1, 0};

struct LeadRanges {
    int programs = 0;  // linear programs solved for them, at most 2 * MOST_CASES
    int count = 0;
    // Only the first count are used; the rest are cleared all the same, since
    // copying a range never set would read indeterminate values. It costs a
    // sheet nothing until the relaxation is first asked.
    std::array<LeadRange, MOST_CASES> range{};
};

// See the claim above. Precondition: 1 <= lowest, top < 2^31.
LeadRanges RelaxLeadStakes(const LeadRows& rows, std::int64_t lowest, std::int64_t top) noexcept;

// The highest lead stake in [lowest, from] inside some range, or lowest - 1.
std::int64_t HighestRelaxedLead(const LeadRanges& ranges, std::int64_t from,
                                std::int64_t lowest) noexcept;

// Near ties whose alphas differ by more than this are not worth a slice.
inline constexpr double NEAR_TIE = 0x1p-20;
// Past this many linear programs a sheet is left to the other shortcuts. A
// program takes about 2 us (Release, this machine) and at most 2 * MOST_PIVOTS
// + 2 pivots of some 150 multiply-adds: this caps the relaxation's own work at
// about 1 ms measured and 4 ms if every program hit the pivot cap. Where the
// relaxation needs more than this the tied fractions inside the box do the
// same work faster (4096 programs cost some even books of small dividends 8
// ms that the box spent 1 ms on).
inline constexpr int MOST_PROGRAMS = 512;
// Some 0.1 ms of steps.
inline constexpr std::int64_t ONE_BY_ONE = 1 << 12;
// At most this many steps one by one a sheet, the length of one short range:
// on near-tied books with no answer each slice held many short ranges, and
// stepping through every one was most of the search, where the box passes
// them by its windows (`bet 2020173573 0x1.3338ep+3 0x1.3338d6p+3
// 0x1.3338e6p+3 0x1.3338cep+3 0x1.b6d5aap+0`: 144,088 steps, 72.4 million
// instructions; 29,148 and 35.8 so). Small even books, whose answer lies in
// such a range, keep it. Only speed depends on it.
inline constexpr std::int64_t MOST_ONE_BY_ONE = ONE_BY_ONE;
// After this many slices in a row whose ranges hold all of the slice but a
// hundredth, the relaxation rules nothing out on this book and stops as it
// does past MOST_PROGRAMS: on even books of small whole dividends with no
// answer every slice was so, and its programs a tenth of the search (`bet
// 1419689860 0x1.ffffeep+1 0x1.80001cp+1 0x1.fffffap+2 0x1.7ffff2p+4
// 0x1.ffffe8p+1`: 121.8 million instructions, 108.1 so; `bet 1383236662
// 0x1.7ffff2p+1 0x1.80001cp+1 0x1.1fffe4p+2 0x1.20001ap+3`: 84.9, 56.9).
// Only speed depends on it.
inline constexpr int IDLE_SLICES = 2;
inline constexpr std::int64_t IDLE_SLICE_SHARE = 100;  // held: all but 1 / this

// The relaxation over slices of lead stakes from the top, each short enough
// (1 / the largest near tie's drift) that its relations have a few values of
// w and so few cases.
class RelaxationSkip {
public:
    // longestSlice only makes slices shorter; the tests use it to cross many.
    explicit RelaxationSkip(const LeadRows& rows,
                            std::int64_t longestSlice = std::int64_t{1} << 31) noexcept;

    // Postcondition: every lead stake in (result, from] fails, and result >=
    // lowest - 1. Proof: each slice's ranges hold every step of the slice that
    // profits (RelaxLeadStakes); the slices start at from and follow one
    // another down without gaps; past MOST_PROGRAMS the result is from itself.
    std::int64_t HighestCandidate(std::int64_t from, std::int64_t lowest) noexcept;

    // Whether the last candidate lies within ONE_BY_ONE lead stakes of the
    // bottom of every range holding it: then stepping one lead stake at a
    // time costs less than the other shortcuts' walks below it. False after
    // the first MOST_ONE_BY_ONE such candidates.
    bool StepsOneByOne() const noexcept { return oneByOne_; }

private:
    std::int64_t SliceLength() const noexcept;

    const LeadRows& rows_;
    std::int64_t longestSlice_;
    std::int64_t sliceLength_ = 0;  // worked out on the first call
    std::int64_t sliceBottom_ = 1;
    std::int64_t sliceTop_ = 0;  // no slice yet
    int programs_ = 0;
    int idleSlices_ = 0;  // slices in a row whose ranges held nearly all of them
    bool oneByOne_ = false;
    std::int64_t oneByOneCount_ = 0;  // candidates it was true for
    LeadRanges ranges_;
};

class Relaxation {
public:
    explicit Relaxation(const LeadRows& rows) noexcept : rows_(rows) {}
    // From the failure that first needs it: the highest lead stake below the
    // failing one that some range holds, or the next one down where stepping
    // one by one is cheapest (RelaxationSkip's postcondition).
    std::int64_t Next(const BetSearch& search, const BetFailure& failure) noexcept;

private:
    const LeadRows& rows_;
    Deferred<RelaxationSkip> skip_;  // built on the failure that first needs it
};

}  // namespace stakecalc::detail::bet
