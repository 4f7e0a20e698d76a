#!/usr/bin/env bash
# The portable ZIP of the Windows build, as cpack makes it: what it holds,
# that its programs are stripped, carry no time stamp, name no build folder
# and carry their manifests, that `cmake --install --strip` gives the same
# programs, and that the README states its size and the command line's.
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION OBJDUMP
set -uo pipefail

build=$1 source=$2 version=$3 objdump=$4
source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"

name=stakecalc-$version-windows-x86_64
(cd "$build" && cpack -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  echo "FAILED: cpack" >&2
  exit 1
}
zip=$work/out/$name.zip
[[ -f $zip ]] || {
  echo "FAILED: no $name.zip" >&2
  exit 1
}

listing=$(cmake -E tar tf "$zip")  # in sorted order
expected="$name/LICENSE.txt
$name/stakecalc-cli.exe
$name/stakecalc.exe
$name/user-guide.txt"
[[ $listing == "$expected" ]] || fail "the ZIP holds:"$'\n'"$listing"$'\n'"expected:"$'\n'"$expected"

mkdir "$work/unpacked" && (cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "unpacking"
unpacked=$work/unpacked/$name
for exe in stakecalc.exe stakecalc-cli.exe; do
  [[ -f $unpacked/$exe ]] || continue
  if "$objdump" -h "$unpacked/$exe" | grep -q '\.debug'; then
    fail "$exe keeps its debug data"
  fi
  stamp=$(TZ=UTC "$objdump" -p "$unpacked/$exe" | grep '^Time/Date')
  [[ $stamp == *"Jan  1 00:00:00 1970" ]] || fail "$exe has a time stamp: $stamp"
  for folder in "$build" "$source" "$(cd "$build" && pwd -P)" "$(cd "$source" && pwd -P)"; do
    if grep -qF -- "$folder" "$unpacked/$exe"; then
      fail "$exe names the folder $folder"
    fi
  done
done
if command -v python3 >/dev/null; then
  python3 "$source/app/res/check_executable.py" "$unpacked/stakecalc.exe" --version "$version" >&2 ||
    fail "the packed stakecalc.exe's resources"
  python3 "$source/app/res/check_executable.py" "$unpacked/stakecalc-cli.exe" --version "$version" \
    --command-line >&2 || fail "the packed stakecalc-cli.exe's resources"
fi

# The installed programs, stripped, are the packed ones.
cmake --install "$build" --strip --prefix "$work/installed" >"$work/install.log" 2>&1 ||
  fail "cmake --install --strip: $(cat "$work/install.log")"
for exe in stakecalc.exe stakecalc-cli.exe; do
  cmp "$work/installed/$exe" "$unpacked/$exe" || fail "the installed $exe differs from the ZIP's"
done

# The sizes the README's Download section states, to within 5 % (a figure
# of the build at hand, not of every later change), and the command line's
# bound.
readme_bytes() {
  sed -n '/^## Download/,/^## /p' "$source/README.md" | grep -oE "$1[^0-9]*[0-9][0-9,]* bytes" |
    head -n 1 | grep -oE '[0-9][0-9,]* bytes' | tr -d ', bytes'
}
for item in "zip:$zip" "stakecalc-cli.exe:$unpacked/stakecalc-cli.exe" "stakecalc.exe:$unpacked/stakecalc.exe"; do
  name=${item%%:*} file=${item#*:}
  actual=$(wc -c <"$file")
  stated=$(readme_bytes "$name")
  if [[ -z $stated ]]; then
    fail "the README states no size for $name"
  elif ((actual * 100 < stated * 95 || actual * 100 > stated * 105)); then
    fail "$name is $actual bytes; the README says $stated"
  fi
done
cli_bytes=$(wc -c <"$unpacked/stakecalc-cli.exe")
((cli_bytes < 256 * 1024)) || fail "stakecalc-cli.exe is $cli_bytes bytes, 256 KB at most"
zip_bytes=$(wc -c <"$zip")
((zip_bytes < 300 * 1024)) || fail "the ZIP is $zip_bytes bytes, 300 KB at most"
for text in LICENSE.txt user-guide.txt; do
  if grep -q $'[^\r]$' "$unpacked/$text"; then
    fail "$text has lines that do not end in CR LF"
  fi
done
grep -q "^stakecalc $version" "$unpacked/user-guide.txt" || fail "the guide does not name $version"

if ((failures == 0)); then
  echo "package: OK, $(wc -c <"$zip") bytes"
  cmake -E tar tvf "$zip"
fi
exit $((failures > 0))
