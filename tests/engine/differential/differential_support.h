// The comparison of the fast searches with the plain scans, for the tests.
// Built against the counted engine (DIFFERENTIAL_EVERY_SWITCH), each sheet is
// compared with every shortcut on, with each one switched off in turn and with
// none at all, against one scan: a shortcut that is wrong where another one
// happens to take over first shows up with the other one off.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "sheets.h"
#if defined(DIFFERENTIAL_EVERY_SWITCH)
#include "stakecalc/shortcuts.h"
#endif

namespace stakecalc::differential {

inline ::testing::AssertionResult CompareWithScan(const RunnerSheet& sheet, const StakeResult& scan,
                                                  const char* shortcuts) {
    const StakeResult fast = CalculateStakes(sheet);
    if (SameResult(fast, scan)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << Describe(sheet) << " (" << shortcuts << ")"
           << "\n  fast: " << Describe(fast) << "\n  scan: " << Describe(scan);
}

// Every field is compared, the figures of a failure included: both sides build
// them from the same chosen step, so any difference there is a different step.
inline ::testing::AssertionResult MatchesScan(const RunnerSheet& sheet) {
    const StakeResult scan = CalculateStakesByScan(sheet);
#if defined(DIFFERENTIAL_EVERY_SWITCH)
    struct Configuration {
        ShortcutSet shortcuts;
        std::string name;
    };
    std::vector<Configuration> configurations = {{ShortcutSet::All(), "every shortcut"},
                                                 {ShortcutSet::None(), "no shortcut"}};
    for (Shortcut shortcut : ALL_SHORTCUTS) {
        configurations.push_back({ShortcutSet::All().Without(shortcut),
                                  std::string("without ") + ShortcutName(shortcut)});
    }
    for (const Configuration& configuration : configurations) {
        const ShortcutsInScope scope(configuration.shortcuts);
        ::testing::AssertionResult same = CompareWithScan(sheet, scan, configuration.name.c_str());
        if (!same) return same;
    }
    return ::testing::AssertionSuccess();
#else
    return CompareWithScan(sheet, scan, "every shortcut");
#endif
}

}  // namespace stakecalc::differential
