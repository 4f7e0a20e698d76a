// The comparison of the fast searches with the plain scans, for the tests.
#pragma once

#include <gtest/gtest.h>

#include "sheets.h"

namespace stakecalc::differential {

// Every field is compared, the figures of a failure included: both sides build
// them from the same chosen step, so any difference there is a different step.
inline ::testing::AssertionResult MatchesScan(const RunnerSheet& sheet) {
    const StakeResult fast = CalculateStakes(sheet);
    const StakeResult scan = CalculateStakesByScan(sheet);
    if (SameResult(fast, scan)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << Describe(sheet) << "\n  fast: " << Describe(fast) << "\n  scan: " << Describe(scan);
}

}  // namespace stakecalc::differential
