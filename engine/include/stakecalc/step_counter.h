// The test build's view of how many lead stakes the fast searches evaluated
// on this thread (see engine/src/step_count.h). Only the `engine_counted`
// library defines these.
#pragma once

#include <cstdint>

namespace stakecalc {

std::uint64_t EvaluatedSteps() noexcept;
void ResetEvaluatedSteps() noexcept;
// How often the fraction box's walk solved for the next lead stake inside a
// residue window, or its window lattice met a line or plane of points.
std::uint64_t WalkMoves() noexcept;
void ResetWalkMoves() noexcept;
// How many blocks of lead stakes the fraction box bounded.
std::uint64_t BoxesBuilt() noexcept;
void ResetBoxesBuilt() noexcept;

}  // namespace stakecalc
