// How many lead stakes the fast searches evaluate. Tests pin upper limits on
// these counts on the hardest books, so that losing or weakening a shortcut
// fails by name rather than only getting slower. Counted only in the
// `engine_counted` build the tests link; in the product the calls vanish.
#pragma once

#include <cstdint>

namespace stakecalc::detail {

#if defined(STAKECALC_COUNT_STEPS)
std::uint64_t& StepCount() noexcept;      // this thread's count
std::uint64_t& WalkMoveCount() noexcept;  // this thread's residue-window solves
std::uint64_t& BoxCount() noexcept;       // this thread's fraction boxes built
inline void CountStep() noexcept { ++StepCount(); }
inline void CountWalkMove() noexcept { ++WalkMoveCount(); }
inline void CountBox() noexcept { ++BoxCount(); }
#else
inline void CountStep() noexcept {}
inline void CountWalkMove() noexcept {}
inline void CountBox() noexcept {}
#endif

}  // namespace stakecalc::detail
