// The fast searches' shortcuts by name, each of which the test build can
// switch off on its own: every figure must stay the plain scans' with any of
// them off, and the step counts show what each one saves. Only the
// `engine_counted` library defines the switches; in the product every
// shortcut is always on and costs no check.
#pragma once

#include <cstdint>

namespace stakecalc {

enum class Shortcut : std::uint8_t {
    BetTotalBound,
    BetFractionBound,
    BetRelaxation,
    BetPeriodShift,
    BetClassShift,
    BetFractionBox,
    BetTiedFractions,
    BetSumWindows,
    BetJointWalk,
    BetWalkBudget,
    ProfitSteadyStretches,
    ProfitExactRate,
    ProfitWindowBracket,
    ProfitExactPeriod,
    ProfitNearPeriod,
    ProfitFractionBox,
};

inline constexpr int SHORTCUT_COUNT = 16;

inline constexpr Shortcut ALL_SHORTCUTS[SHORTCUT_COUNT] = {
    Shortcut::BetTotalBound,       Shortcut::BetFractionBound,      Shortcut::BetRelaxation,
    Shortcut::BetPeriodShift,      Shortcut::BetClassShift,         Shortcut::BetFractionBox,
    Shortcut::BetTiedFractions,    Shortcut::BetSumWindows,         Shortcut::BetJointWalk,
    Shortcut::BetWalkBudget,       Shortcut::ProfitSteadyStretches, Shortcut::ProfitExactRate,
    Shortcut::ProfitWindowBracket, Shortcut::ProfitExactPeriod,     Shortcut::ProfitNearPeriod,
    Shortcut::ProfitFractionBox,
};

inline const char* ShortcutName(Shortcut shortcut) noexcept {
    switch (shortcut) {
        case Shortcut::BetTotalBound:
            return "Bet total bound";
        case Shortcut::BetFractionBound:
            return "Bet fraction bound";
        case Shortcut::BetRelaxation:
            return "Bet relaxation";
        case Shortcut::BetPeriodShift:
            return "Bet period shift";
        case Shortcut::BetClassShift:
            return "Bet class shift";
        case Shortcut::BetFractionBox:
            return "Bet fraction box";
        case Shortcut::BetTiedFractions:
            return "Bet tied fractions";
        case Shortcut::BetSumWindows:
            return "Bet sum windows";
        case Shortcut::BetJointWalk:
            return "Bet joint walk";
        case Shortcut::BetWalkBudget:
            return "Bet walk budget";
        case Shortcut::ProfitSteadyStretches:
            return "Profit steady stretches";
        case Shortcut::ProfitExactRate:
            return "Profit exact rate";
        case Shortcut::ProfitWindowBracket:
            return "Profit window bracket";
        case Shortcut::ProfitExactPeriod:
            return "Profit exact period";
        case Shortcut::ProfitNearPeriod:
            return "Profit near period";
        case Shortcut::ProfitFractionBox:
            return "Profit fraction box";
    }
    return "?";
}

// The set of shortcuts in use on this thread, a bit per shortcut.
class ShortcutSet {
public:
    static constexpr ShortcutSet All() noexcept { return ShortcutSet{(1u << SHORTCUT_COUNT) - 1}; }
    static constexpr ShortcutSet None() noexcept { return ShortcutSet{0}; }
    constexpr ShortcutSet Without(Shortcut shortcut) const noexcept {
        return ShortcutSet{bits_ & ~Bit(shortcut)};
    }
    constexpr bool Has(Shortcut shortcut) const noexcept { return (bits_ & Bit(shortcut)) != 0; }

private:
    constexpr explicit ShortcutSet(std::uint32_t bits) noexcept : bits_(bits) {}
    static constexpr std::uint32_t Bit(Shortcut shortcut) noexcept {
        return 1u << static_cast<unsigned>(shortcut);
    }
    std::uint32_t bits_;
};

// Test build only: the shortcuts the searches on this thread use from now on
// (all of them until set).
void UseShortcuts(ShortcutSet shortcuts) noexcept;
ShortcutSet ShortcutsInUse() noexcept;

// Test build only: these shortcuts while it lives, then those before it.
class ShortcutsInScope {
public:
    explicit ShortcutsInScope(ShortcutSet shortcuts) noexcept : before_(ShortcutsInUse()) {
        UseShortcuts(shortcuts);
    }
    ~ShortcutsInScope() { UseShortcuts(before_); }
    ShortcutsInScope(const ShortcutsInScope&) = delete;
    ShortcutsInScope& operator=(const ShortcutsInScope&) = delete;

private:
    ShortcutSet before_;
};

}  // namespace stakecalc
