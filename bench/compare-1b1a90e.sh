#!/usr/bin/env bash
# Times the engine of this tree beside the engine of commit 1b1a90e (before
# the worst-case work) on the same tote sheets in one program:
#   bench/compare-1b1a90e.sh [SHEETS [ROUNDS]]
# The old engine comes from `git archive` into a temporary folder and is
# compiled with its namespace renamed by a macro; both get the same compiler
# and the flags of the Release build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
flags=(-std=c++17 -O3 -DNDEBUG -ffp-contract=off -Wall -Wextra)

mkdir -p "$scratch/old" "$scratch/obj"
git -C "$root" archive 1b1a90e engine | tar -x -C "$scratch/old"

build_engine() {  # name source-root extra-flags...
    local name=$1 tree=$2
    shift 2
    for source in "$tree"/engine/src/*.cpp "$tree"/engine/src/*/*.cpp; do
        [[ -e $source ]] || continue
        case $source in */step_counter.cpp | */switches.cpp) continue ;; esac
        g++ "${flags[@]}" "$@" -I"$tree/engine/include" -I"$tree/engine/src" -c "$source" \
            -o "$scratch/obj/$name-$(echo "${source#"$tree"/}" | tr / _).o" &
    done
    g++ "${flags[@]}" "$@" -I"$tree/engine/include" -DTOTE_ENTRY="Calculate$name" \
        -c "$root/bench/tote_entry.cpp" -o "$scratch/obj/$name-entry.o" &
    wait
}

build_engine Old "$scratch/old" -Dstakecalc=stakecalc_old
build_engine New "$root"
g++ "${flags[@]}" -I"$root/engine/include" "$root/bench/tote_compare.cpp" "$scratch"/obj/*.o \
    -o "$scratch/tote_compare"
nice -n 5 "$scratch/tote_compare" "$@"
