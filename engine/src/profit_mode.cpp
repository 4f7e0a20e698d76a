#include "stake_rules.h"

namespace stakecalc {

void CalculateProfitStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                           StakeResult& result) noexcept {
    ScanProfitStakes(sheet, basis, result);
}

}  // namespace stakecalc
