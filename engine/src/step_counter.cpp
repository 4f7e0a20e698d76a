/*
 * Keeps the search counters and the shortcut selection in thread-local variables, one inside each
 * accessor, so counting, reading and resetting all work on the calling thread's own copy and need
 * no lock.
 */
#include "stakecalc/step_counter.h"

#include "stakecalc/shortcuts.h"
#include "step_count.h"

namespace stakecalc {

namespace detail {
std::uint64_t& StepCount() noexcept {
    thread_local std::uint64_t count = 0;
    return count;
}
std::uint64_t& WalkMoveCount() noexcept {
    thread_local std::uint64_t count = 0;
    return count;
}
std::uint64_t& BoxCount() noexcept {
    thread_local std::uint64_t count = 0;
    return count;
}
namespace {
// A thread that has not called UseShortcuts starts with ShortcutSet::All(), and a choice made on
// one thread does not reach another.
ShortcutSet& InUse() noexcept {
    thread_local ShortcutSet shortcuts = ShortcutSet::All();
    return shortcuts;
}
}  // namespace
}  // namespace detail

std::uint64_t EvaluatedSteps() noexcept { return detail::StepCount(); }
void ResetEvaluatedSteps() noexcept { detail::StepCount() = 0; }
std::uint64_t WalkMoves() noexcept { return detail::WalkMoveCount(); }
void ResetWalkMoves() noexcept { detail::WalkMoveCount() = 0; }
std::uint64_t BoxesBuilt() noexcept { return detail::BoxCount(); }
void ResetBoxesBuilt() noexcept { detail::BoxCount() = 0; }

void UseShortcuts(ShortcutSet shortcuts) noexcept { detail::InUse() = shortcuts; }
ShortcutSet ShortcutsInUse() noexcept { return detail::InUse(); }

}  // namespace stakecalc
