#!/usr/bin/env bash
# Benchmarks, not part of the test command.
#   scripts/bench.sh [benchmark options...]
#   scripts/bench.sh cli [LINES]
# Installs Google Benchmark if missing and configures and builds the "bench"
# preset (Release).
#
# Without "cli": runs build/bench/bench/stake_bench with the options given,
# e.g. --benchmark_filter=Stress or --benchmark_format=json: the fast Bet and
# Profit searches beside the plain scans. The counters are per sheet: fast_*
# for CalculateStakes, ref_* for the plain scans, ratio_* reference ÷
# accelerated; see bench/stake_bench.cpp. The worst-case corpus runs as
# BM_Hard (the sheets that once took seconds) and BM_Worst (the seeded
# families, one by one and together; the scans there are sampled). The same
# build holds build/bench/bench/worst_hunt, the hunt for slow sheets (see
# bench/worst_hunt.cpp).
#
# With "cli": times stakecalc-cli --batch on LINES (default a million)
# realistic lines and as many malformed ones (bench/cli_sheets.py) read from a
# file, in text, CSV and JSON, on one core: seconds and peak memory, for the
# program and for bench/cli_share.cpp, the program with a fixed answer in
# place of the engine. STAKECALC_CLI_REFERENCE=PROGRAM compares the outputs
# (standard output and error) with that program's byte for byte.
#   STAKECALC_JOBS=N   parallel build jobs (default: cores, at most 4)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

scripts/install-deps.sh cmake make g++ libbenchmark-dev python3 time

cmake --preset bench >/dev/null
if [[ ${1:-} != cli ]]; then
  cmake --build --preset bench -j "$jobs" --target stake_bench worst_hunt
  exec build/bench/bench/stake_bench --benchmark_counters_tabular=true "$@"
fi

lines=${2:-1000000}
cmake --build --preset bench -j "$jobs" --target stakecalc-cli cli_share >/dev/null
data=build/bench/cli-sheets
mkdir -p "$data"
for kind in realistic malformed; do
  [[ -s $data/$kind-$lines.txt ]] || python3 bench/cli_sheets.py "$kind" "$lines" >"$data/$kind-$lines.txt"
done
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)

# run PROGRAM KIND FORMAT: the best of three runs' seconds, and the peak memory.
run() {
  local program=$1 kind=$2 format=$3 best="" attempt seconds kilobytes
  for attempt in 1 2 3; do
    /usr/bin/time -o "$data/time" -f '%e %M' "${pin[@]}" "$program" --format="$format" \
      --batch "$data/$kind-$lines.txt" >"$data/out" 2>"$data/err" || true
    read -r seconds kilobytes < <(tail -n 1 "$data/time")
    if [[ -z $best ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$seconds
    fi
  done
  printf '%-9s %-6s %-10s %6.2f s %7s KB' "$kind" "$format" "${program##*/}" "$best" "$kilobytes"
}

printf '%s lines from a file, best of three, on one core\n' "$lines"
for kind in realistic malformed; do
  for format in text csv json; do
    for program in build/bench/cli/stakecalc-cli build/bench/bench/cli_share; do
      run "$program" "$kind" "$format"
      if [[ -n ${STAKECALC_CLI_REFERENCE:-} && $program == */stakecalc-cli ]]; then
        "$STAKECALC_CLI_REFERENCE" --format="$format" --batch <"$data/$kind-$lines.txt" \
          >"$data/reference-out" 2>"$data/reference-err" || true
        if cmp -s "$data/out" "$data/reference-out" && cmp -s "$data/err" "$data/reference-err"; then
          printf '  same bytes as the reference'
        else
          printf '  DIFFERS from the reference'
        fi
      fi
      printf '\n'
    done
  done
done
