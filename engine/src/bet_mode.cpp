#include "stake_rules.h"

namespace stakecalc {

void CalculateBetStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                        StakeResult& result) noexcept {
    ScanBetStakes(sheet, basis, result);
}

}  // namespace stakecalc
