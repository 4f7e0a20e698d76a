// Joint walk (docs/bet-search.md, "Joint walk"): the lead stakes of a block
// inside two rows' residue windows at once, listed along strides over which
// the first row's residue hardly moves, so that two windows which each let a
// third of the lead stakes through do not make the walk go row by row.
#pragma once

#include "bet_search.h"
#include "number_theory.h"

namespace stakecalc::detail::bet {

// Only speed depends on these: strides up to JOINT_LONGEST_STRIDE are tried,
// and a stretch with more candidates than JOINT_LISTED_HITS is halved: the
// search mostly leaves a stretch after its first candidate, and listing a
// thousand (books of small whole dividends, whose windows line up) was three
// quarters of one sheet's 60 ms. STRIDE_RECORDS exceeds the number of record
// strides up to 2^14 (continued-fraction denominators, growing at least as
// Fibonacci's).
inline constexpr std::int64_t JOINT_LONGEST_STRIDE = 1 << 14;
inline constexpr int JOINT_HIT_CAPACITY = 1024;
inline constexpr int JOINT_LISTED_HITS = 32;
inline constexpr int STRIDE_RECORDS = 32;

// The strides g <= JOINT_LONGEST_STRIDE at which the residue's drift
// min(g * step mod D, D - g * step mod D) reaches a new least value.
struct Strides {
    std::array<std::int64_t, STRIDE_RECORDS> stride;  // filled up to count
    std::array<std::int64_t, STRIDE_RECORDS> drift;
    int count = 0;
};

// A block's windows: one per row whose fraction is followed, and the sum
// windows (sum_windows.h), plain or coupled with their row's own fraction,
// named by row, by RUNNER_COUNT + row or by 2 * RUNNER_COUNT + row. The
// walks' arrays of MOST_WINDOWS are filled up to the count in use and read
// and copied no further, so they are left uncleared: clearing them cost the
// even books' walks 5 to 8 % of their time.
inline constexpr int MOST_WINDOWS = 3 * RUNNER_COUNT;
using Windows = std::array<ResidueWindow, MOST_WINDOWS>;
using WindowIds = std::array<int, MOST_WINDOWS>;
constexpr int SumWindowId(int row) noexcept { return RUNNER_COUNT + row; }
constexpr int CoupledSumWindowId(int row) noexcept { return 2 * RUNNER_COUNT + row; }
constexpr bool IsSumWindow(int id) noexcept { return id >= RUNNER_COUNT; }
constexpr int SumWindowRow(int id) noexcept { return id % RUNNER_COUNT; }
using JointHits = std::array<std::int64_t, JOINT_HIT_CAPACITY>;

// Postcondition: true with hits[0..hitCount), highest first, every lead stake
// of [bottom, top] inside every window of windows[0..count) (count >= 2,
// windows[0] and windows[1] the two walked jointly); false when there are
// more than most of them. Precondition: 1 <= most <= JOINT_HIT_CAPACITY.
bool WalkJointly(const Windows& windows, int count, std::int64_t stride, std::int64_t bottom,
                 std::int64_t top, int most, JointHits& hits, int& hitCount) noexcept;

Strides RecordStrides(const ResidueWindow& window) noexcept;

// The fraction box's walk over a block's windows two at a time, kept while
// the search stays inside the block.
class JointWalk {
public:
    // How much the two tightest windows may let through and the walk still
    // be taken: up to JOINT_DENSEST on books whose rows the box does not tie,
    // TIED_JOINT_DENSEST on those it does, or any share, after a row-by-row
    // walk that went a long way without a candidate.
    enum class Densest { UNTIED, TIED, ANY };

    // Puts the two tightest windows first; false when the walk does not pay
    // there (see JOINT_DENSEST) or is switched off.
    bool Prepare(Windows& windows, WindowIds& ids, int count, Densest densest) noexcept;

    // The highest lead stake in [bottom, from] inside every window, or
    // bottom - 1, for the windows Prepare accepted; or, once it has listed
    // stretches stretches, the lead stake it has reached, every one above
    // which (up to from) lies outside a window.
    std::int64_t Down(const Windows& windows, int count, std::int64_t bottom, std::int64_t from,
                      std::int64_t& stretches) noexcept;

private:
    std::array<Strides, MOST_WINDOWS> strides_;  // computed on a window's first joint walk
    std::array<bool, MOST_WINDOWS> hasStrides_{};
    int first_ = 0;  // the id of the first window
    std::int64_t listBottom_ = 1;
    std::int64_t listTop_ = 0;  // hits_ lists [listBottom_, listTop_]
    std::int64_t stretch_ = 0;
    // The stride chosen for a stretch of strideLength_ (-1: none since
    // Prepare): within a block it depends on the length alone, and the
    // stretches of a block ask for the same lengths again and again.
    std::int64_t strideLength_ = -1;
    std::int64_t stride_ = 0;
    int hitCount_ = 0;
    JointHits hits_;  // filled up to hitCount_
};

}  // namespace stakecalc::detail::bet
