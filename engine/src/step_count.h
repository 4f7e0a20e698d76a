// How many lead stakes the fast searches evaluate. Tests pin upper limits on
// these counts on the hardest books, so that losing or weakening a shortcut
// fails by name rather than only getting slower. Counted only in the
// `engine_counted` build the tests link; in the product the calls vanish.
#pragma once

#include <cstdint>

namespace stakecalc::detail {

#if defined(STAKECALC_COUNT_STEPS)
std::uint64_t& StepCount() noexcept;  // this thread's count
inline void CountStep() noexcept { ++StepCount(); }
#else
inline void CountStep() noexcept {}
#endif

}  // namespace stakecalc::detail
