#!/usr/bin/env bash
# Benchmarks the fast Bet and Profit searches beside the plain scans:
#   scripts/bench.sh [benchmark options...]
# Installs Google Benchmark if missing, configures and builds the "bench"
# preset (Release) and runs build/bench/bench/stake_bench with the options
# given, e.g. --benchmark_filter=Stress or --benchmark_format=json. The
# counters are per sheet: fast_* for CalculateStakes, ref_* for the plain
# scans, ratio_* reference ÷ accelerated; see bench/stake_bench.cpp. The
# worst-case corpus runs as BM_Hard (the sheets that once took seconds) and
# BM_Worst (the seeded families, one by one and together; the scans there are
# sampled). The same build holds build/bench/bench/worst_hunt, the hunt for
# slow sheets (see bench/worst_hunt.cpp).
#   STAKECALC_JOBS=N   parallel build jobs (default: cores, at most 4)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

scripts/install-deps.sh cmake make g++ libbenchmark-dev

cmake --preset bench
cmake --build --preset bench -j "$jobs" --target stake_bench worst_hunt
exec build/bench/bench/stake_bench --benchmark_counters_tabular=true "$@"
