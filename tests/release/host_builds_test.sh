#!/usr/bin/env bash
# Two native builds of the same sources in two folders of different depth,
# the way a distribution builds: one with BUILD_SHARED_LIBS=ON, both with
# BUILD_TESTING=OFF and GoogleTest out of reach. Each is built, installed
# with --strip and run from where it was installed; the two programs must
# be the same bytes (no build folder inside, and the internal libraries
# static whatever BUILD_SHARED_LIBS says).
#   host_builds_test.sh SOURCE_DIR [JOBS]
set -uo pipefail

source_dir=$1 jobs=${2:-4}
source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"

folders=("$work/one/src" "$work/second-build/other/tree")
extra=("-DBUILD_SHARED_LIBS=ON" "-DBUILD_SHARED_LIBS=OFF")
for n in 0 1; do
  tree=${folders[n]}
  mkdir -p "$tree"
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 cp --parents -t "$tree") || exit 1
  log=$work/log-$n
  cmake -S "$tree" -B "$tree/out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "${extra[n]}" >"$log" 2>&1 &&
    cmake --build "$tree/out" -j "$jobs" >>"$log" 2>&1 &&
    cmake --install "$tree/out" --strip --prefix "$tree/prefix" >>"$log" 2>&1 || {
    cat "$log" >&2
    echo "FAILED: building and installing in $tree (${extra[n]})" >&2
    exit 1
  }
  if [[ -d $tree/out/tests ]]; then
    fail "BUILD_TESTING=OFF still configured the tests"
  fi
  cli=$tree/prefix/bin/stakecalc-cli
  "$cli" bet 100 2.5 4.0 6.0 | grep -q '^Total Outlay      \$99$' ||
    fail "the installed program of ${extra[n]} does not run: $("$cli" bet 100 2.5 4.0 6.0 2>&1)"
  if find "$tree/prefix" -name '*.so*' | grep -q .; then
    fail "${extra[n]} installed a shared library"
  fi
done

first=${folders[0]}/prefix/bin/stakecalc-cli second=${folders[1]}/prefix/bin/stakecalc-cli
sha256sum "$first" "$second"
cmp "$first" "$second" || fail "the two installed programs differ"
for tree in "${folders[@]}"; do
  if grep -qF -- "$tree" "$tree/prefix/bin/stakecalc-cli"; then
    fail "the program names its source folder $tree"
  fi
done
((failures == 0)) && echo "host builds: OK"
exit $((failures > 0))
