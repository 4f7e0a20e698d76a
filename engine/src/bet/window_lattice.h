// Window lattice (docs/bet-search.md, "Joint walk"): the lead stakes of a
// stretch inside several residue windows at once, as the points of a lattice
// in a box, found through a reduced basis of that lattice, which bounds the
// work for every stretch of a length (docs/search-bound.md, "The window
// lattice").
#pragma once

#include "bet_search.h"
#include "number_theory.h"

namespace stakecalc::detail::bet {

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

inline constexpr int JOINT_HIT_CAPACITY = 1024;
using JointHits = std::array<std::int64_t, JOINT_HIT_CAPACITY>;

// Which windows the lattice takes: the first PLANE_WINDOWS, or up to
// LATTICE_WINDOWS where the bound on the work of the first (MostWork: the
// lines met, and the points on them checked against the windows left out)
// passes MOST_PLANE_WORK and the bound with more is lower. Rows with related
// dividends are what makes it pass: the points of two near-tied windows, or
// of windows whose residues come round in short cycles, lie on long lines or
// dense planes that the others cut (`bet 1622074632 0x1.f0001ap+1
// 0x1.4aaa98p+1 0x1.8cccd6p+2 0x1.4aaab6p+2 0`: 2.3 million points on 179
// lines for 672 inside every window, 67.5 million instructions, with three
// windows 14.7; `bet 1460674714 0x1.e8af5cp+3 0x1.44dbfap+3 0x1.063f88p+3
// 0x1.9f8a4ep+0 0x1.46c672p+3`, six windows, 66 million with two or three,
// 27.6 with all). Taken always, the larger lattices cost books of three or
// four near ties a fifth more. Only speed depends on these.
inline constexpr int PLANE_WINDOWS = 2;
inline constexpr int LATTICE_WINDOWS = 6;
inline constexpr int LATTICE_DIMENSION = LATTICE_WINDOWS + 1;
inline constexpr double MOST_PLANE_WORK = 1024.0;

// A reduced basis of the lattice of a stretch's lead stakes and their
// offsets in the windows it takes, with which to list the stretch's lead
// stakes inside every window (WindowLattices gives one).
class WindowLattice {
public:
    // Postcondition: true with hits[0..hitCount), highest first, every lead
    // stake of [bottom, top] inside every window of windows[0..count); false
    // when there are more than most of them. Preconditions: windows and count
    // are those WindowLattices::For last gave this lattice for, top - bottom
    // at most the length it was given, 1 <= bottom, top < 2^31,
    // 1 <= most <= JOINT_HIT_CAPACITY.
    bool List(const Windows& windows, int count, std::int64_t bottom, std::int64_t top, int most,
              JointHits& hits, int& hitCount) const noexcept;

private:
    friend class WindowLattices;
    using Vector = std::array<__int128, LATTICE_DIMENSION>;
    using Real = std::array<double, LATTICE_DIMENSION>;
    using Point = std::array<std::int64_t, LATTICE_DIMENSION>;
    struct Search;

    // Preconditions: count >= 1, every window of windows[0..count) has a
    // denominator in [1, 2^31] and a width below it; 0 <= length < 2^31.
    void Reduce(const Windows& windows, int count, std::int64_t length) noexcept;
    // The basis serves these windows over stretches of this length about as
    // well as a new one would (only speed depends on it).
    bool Keeps(const Windows& windows, int count, std::int64_t length) const noexcept;
    // Takes a kept basis to these windows and length.
    void Fit(const Windows& windows, int count, std::int64_t length) noexcept;
    void ReduceBasis(const Windows& windows, int taken, std::int64_t length) noexcept;
    double MostWork(int count) const noexcept;
    Real Scaled(int j) const noexcept;
    void Orthogonalise(const std::array<Real, LATTICE_DIMENSION>& rows) noexcept;
    static bool ListOneByOne(const Windows& windows, int count, std::int64_t bottom,
                             std::int64_t top, int most, JointHits& hits, int& hitCount) noexcept;

    bool reduced_ = false;  // LLL ended within its caps (always, but for rounding)
    int dimension_ = 0;     // 1 + the windows taken
    std::int64_t length_ = 0;
    std::array<Vector, LATTICE_DIMENSION> basis_{};  // basis_[j] is the j-th vector
    std::array<Point, LATTICE_DIMENSION> narrow_{};  // the same in 64 bits
    Real scale_{};                                   // of each coordinate, to the unit box
    Point denominator_{};                            // of the windows taken (from coordinate 1)
    Point step_{};                                   // their down steps
    std::array<Real, LATTICE_DIMENSION> star_{};     // Gram-Schmidt vectors, scaled
    Real starNorm_{};                                // their squared lengths
    std::array<Real, LATTICE_DIMENSION> mu_{};       // mu_[j][k], k < j
    // Of the windows left out (from dimension_ - 1): how far each one's
    // residue moves from one point of a line to the next, and its
    // SteppedMoves for that move.
    std::array<std::int64_t, MOST_WINDOWS> lineMove_;
    std::array<std::int64_t, MOST_WINDOWS> stepped_;
};

// The last few lattices reduced: a block's windows change order and width
// from box to box and come back (near-tied books of three rows reduced for
// two fifths of their stretches with one kept; with four kept, `bet
// 1582871643 0x1.8e37e6p+2 ...` took 79.9 million instructions, with eight
// 74.5).
class WindowLattices {
public:
    // A lattice for these windows over stretches of at most length + 1 lead
    // stakes; the reference holds until the next call. Preconditions: as
    // WindowLattice::Reduce's.
    const WindowLattice& For(const Windows& windows, int count, std::int64_t length) noexcept;

private:
    static constexpr int KEPT = 8;
    std::array<WindowLattice, KEPT> lattices_;
    std::array<std::int64_t, KEPT> used_{};  // when each was last asked for; 0: never
    std::int64_t clock_ = 0;
};

}  // namespace stakecalc::detail::bet
