#!/usr/bin/env bash
# Runs every test: installs what is missing, then configures, builds and tests
# the native build, the native build under the sanitizers, the Windows build
# under Wine, and the web page (WebAssembly under Node and in headless
# Chromium), each with warnings as errors, and checks the C++ files' format.
# Each stage is tried even when an earlier one failed, so one run
# shows every failure; the exit status is non-zero if any stage failed.
#   STAKECALC_JOBS=N        parallel build and test jobs (default: cores, at most 4)
#   STAKECALC_PRESETS="..." the presets to run (default: "host host-asan windows web")
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
read -r -a presets <<<"${STAKECALC_PRESETS:-host host-asan windows web}"

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

run_start=$(now)
stage_names=()
stage_times=()
stage_results=()
failed=0

# Runs one stage, records its time and outcome, and returns its status.
stage() {
  local name=$1 start status=0
  shift
  echo
  echo "==> $name"
  start=$(now)
  "$@" || status=$?
  stage_names+=("$name")
  stage_times+=("$(seconds_since "$start")")
  if ((status == 0)); then
    stage_results+=(ok)
  else
    stage_results+=("FAILED ($status)")
    failed=1
    echo "==> $name failed with status $status" >&2
  fi
  return "$status"
}

# shellcheck disable=SC2317 # runs as the EXIT trap
summary() {
  echo
  printf '%-22s %9s  %s\n' stage seconds result
  local i
  for i in "${!stage_names[@]}"; do
    printf '%-22s %9s  %s\n' "${stage_names[i]}" "${stage_times[i]}" "${stage_results[i]}"
  done
  printf '%-22s %9s\n' total "$(seconds_since "$run_start")"
}
trap summary EXIT

stage deps scripts/install-deps.sh || exit 1
stage format scripts/check-format.sh || true

for preset in "${presets[@]}"; do
  run_tests=(ctest --preset "$preset" -j "$jobs" --no-tests=error --output-on-failure)
  if [[ $preset == windows ]]; then
    # ctest starts the .exe files through Wine (the toolchain's emulator).
    run_tests=(scripts/with-wine.sh "${run_tests[@]}")
  fi
  if [[ $preset == web ]]; then
    # The browser tests' npm packages, exactly as the lock file pins them.
    stage "web npm packages" npm ci --prefix tests/web --no-audit --no-fund || continue
  fi
  if stage "$preset configure" cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
    stage "$preset build" cmake --build --preset "$preset" -j "$jobs"; then
    stage "$preset test" "${run_tests[@]}" || true
  fi
done

exit "$failed"
