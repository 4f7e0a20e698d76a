#!/usr/bin/env bash
# Two Windows builds of the same sources in two different folders give the
# same bytes: both programs, stripped and not, and the portable ZIP. The
# sources are the files of the tree as they are now (what git does not
# ignore); the ZIP's date is the last commit's.
#   reproducible_test.sh SOURCE_DIR [JOBS]
set -uo pipefail

source_dir=$1 jobs=${2:-4}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct) || {
  echo "FAILED: no commit to date the build by" >&2
  exit 1
}
export SOURCE_DATE_EPOCH

# Folders of different depth and name, so that no length or path lines up.
folders=("$work/one/src" "$work/second-build/other/tree")
for tree in "${folders[@]}"; do
  mkdir -p "$tree"
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree") || exit 1
  cmake -S "$tree" -B "$tree/out" \
    -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/toolchain-mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >"$work/log" 2>&1 &&
    cmake --build "$tree/out" -j "$jobs" >>"$work/log" 2>&1 &&
    (cd "$tree/out" && cpack -B "$tree/package" >>"$work/log" 2>&1) || {
    cat "$work/log" >&2
    echo "FAILED: building in $tree" >&2
    exit 1
  }
  (cd "$tree/package" && cmake -E tar xf ./*.zip)
done

failures=0
sums() {
  local tree=$1
  (cd "$tree" && sha256sum out/app/stakecalc.exe out/cli/stakecalc-cli.exe package/*.zip \
    package/stakecalc-*/stakecalc.exe package/stakecalc-*/stakecalc-cli.exe)
}
first=$(sums "${folders[0]}") second=$(sums "${folders[1]}")
echo "$first"
if [[ $first != "$second" ]]; then
  echo "FAILED: the second build differs:"$'\n'"$second" >&2
  failures=1
fi
exit "$failures"
