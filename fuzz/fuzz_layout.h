// The fuzz target's byte layout (see engine_fuzz.cpp), shared with the tool
// that writes its seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "stakecalc/stakes.h"

namespace stakecalc {

inline constexpr std::int64_t LONGEST_FUZZED_SCAN = 20'000;

// A sheet as the target reads it back exactly: raw float bits, the amount
// kept as it is (style bit 5).
inline std::vector<std::uint8_t> EncodeSheet(const RunnerSheet& sheet) {
    std::vector<std::uint8_t> bytes(26);
    bytes[0] = static_cast<std::uint8_t>(sheet.mode);
    std::memcpy(&bytes[1], &sheet.amount, 4);
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        std::memcpy(&bytes[5 + 4 * static_cast<std::size_t>(row)], &sheet.dividend[row], 4);
    }
    bytes[25] = 0x20;
    return bytes;
}

}  // namespace stakecalc
