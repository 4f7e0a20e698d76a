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

scripts/install-deps.sh cmake make clang-14 libclang-rt-14-dev

build=build/fuzz

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"

# Seeds: the shared edge-case sheets, stress books and worst-case families.
corpus=$build/corpus
mkdir -p "$corpus"
"$build/fuzz_seeds" "$corpus"

# Fork mode adds up the workers' executions in its status lines; anything the
# fuzzer writes (a crashing input among them) lands in the build directory.
cd "$build"
./engine_fuzz corpus -max_total_time="$seconds" -fork="$jobs" -artifact_prefix=./ \
  -print_final_stats=1 "$@"
