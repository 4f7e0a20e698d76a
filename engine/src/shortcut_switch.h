// Whether a search uses a shortcut: a run-time switch in the test build
// (stakecalc/shortcuts.h), a constant true in the product, where the test
// vanishes.
#pragma once

#include "stakecalc/shortcuts.h"

namespace stakecalc::detail {

#if defined(STAKECALC_COUNT_STEPS)
inline bool Uses(Shortcut shortcut) noexcept { return ShortcutsInUse().Has(shortcut); }
#else
constexpr bool Uses(Shortcut) noexcept { return true; }
#endif

}  // namespace stakecalc::detail
