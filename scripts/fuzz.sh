#!/usr/bin/env bash
# Fuzzes the fast stake calculation against the plain scans with libFuzzer:
#   scripts/fuzz.sh [seconds] [libFuzzer options...]
# Installs clang and its fuzzing runtime if missing, builds fuzz/ into
# build/fuzz with clang (fuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for the given time (default 60 s) in up to 4 worker processes,
# keeping its corpus in build/fuzz/corpus and any crashing input beside it.
# A difference aborts with the sheet; the status lines count the executions.
#   STAKECALC_JOBS=N   parallel build jobs and fuzzing workers (default: cores, at most 4)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds=${1:-60}
shift || true

scripts/install-deps.sh cmake make clang-14 libclang-rt-14-dev python3

build=build/fuzz

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"

# Seeds: the edge-case tables' sheets in the fuzzer's byte layout.
corpus=$build/corpus
mkdir -p "$corpus"
python3 - "$corpus" <<'PY'
import struct, sys, pathlib
sheets = [
    ([2.5, 4.0, 6.0], 100), ([3.0, 5.0], 100), ([2.0], 100), ([2.3], 23), ([2.0, 2.0], 100),
    ([1.5, 1.5], 100), ([10.0, 10.0, 10.0], 100), ([10.0, 10.0, 10.0], 101), ([3.3, 4.4], 50),
    ([2.5, 4.0], 13), ([3.0, 5.0], 2), ([10000.0], 100), ([2.0, 3.0, 6.0], 1000), ([1.5, 3.0], 7),
]
for index, (dividends, amount) in enumerate(sheets):
    dividends = (dividends + [0.0] * 5)[:5]
    for mode in range(3):
        data = bytes([mode]) + struct.pack('<i', amount) + struct.pack('<5f', *dividends) + bytes([0])
        (pathlib.Path(sys.argv[1]) / f'table-{index}-{mode}').write_bytes(data)
PY

# Fork mode adds up the workers' executions in its status lines; anything the
# fuzzer writes (a crashing input among them) lands in the build directory.
cd "$build"
./engine_fuzz corpus -max_total_time="$seconds" -fork="$jobs" -artifact_prefix=./ \
  -print_final_stats=1 "$@"
