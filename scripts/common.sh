# Sourced by the scripts: runs them from the top of the tree, and sets `jobs`,
# the parallel build and test jobs: STAKECALC_JOBS, or the cores, at most 4.
# shellcheck shell=bash
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cores=$(nproc 2>/dev/null || echo 2)
jobs=${STAKECALC_JOBS:-$((cores < 4 ? cores : 4))}
