#!/usr/bin/env bash
# The Debian package of the command line, as `cpack -G DEB` makes it in the
# native build: what it holds, what lintian says of it (no error), and the
# program, man page and completion as they land when it is unpacked.
#   deb_test.sh BUILD_DIR VERSION
set -uo pipefail

build=$1 version=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  echo "FAILED: cpack -G DEB" >&2
  exit 1
}
deb=$(echo "$work"/out/stakecalc-cli_"$version"_*.deb)
[[ -f $deb ]] || {
  echo "FAILED: no stakecalc-cli_${version}_*.deb" >&2
  exit 1
}

listing=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | LC_ALL=C sort)
expected="./usr/bin/stakecalc-cli
./usr/share/bash-completion/completions/stakecalc-cli
./usr/share/doc/stakecalc-cli/changelog.gz
./usr/share/doc/stakecalc-cli/copyright
./usr/share/man/man1/stakecalc-cli.1.gz"
[[ $listing == "$expected" ]] || fail "the package holds:"$'\n'"$listing"$'\n'"expected:"$'\n'"$expected"
[[ $(dpkg-deb -f "$deb" Package Version) == "Package: stakecalc-cli"$'\n'"Version: $version" ]] ||
  fail "control: $(dpkg-deb -f "$deb" Package Version)"
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "no dependency on libc6"

if command -v lintian >/dev/null; then
  lintian --info "$deb" >"$work/lintian.log" 2>&1
  cat "$work/lintian.log"
  if grep -q '^E:' "$work/lintian.log"; then
    fail "lintian reports errors"
  fi
else
  fail "lintian is missing (scripts/install-deps.sh installs it)"
fi

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x"
cli=$root/usr/bin/stakecalc-cli
[[ $("$cli" --version | head -n 1) == "stakecalc-cli $version" ]] || fail "--version: $("$cli" --version)"
"$cli" bet 100 2.5 4.0 6.0 | grep -q '^Total Outlay      \$99$' || fail "the example sheet"
if command -v man >/dev/null; then
  MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/stakecalc-cli.1.gz" >"$work/man" \
    2>"$work/man-warnings" || fail "man cannot read the packed man page"
  [[ -s $work/man-warnings ]] && fail "man warns: $(cat "$work/man-warnings")"
  grep -q "^SYNOPSIS" "$work/man" || fail "the packed man page has no SYNOPSIS"
fi
bash -n "$root/usr/share/bash-completion/completions/stakecalc-cli" || fail "the packed completion"
grep -q '^License: Expat$' "$root/usr/share/doc/stakecalc-cli/copyright" ||
  fail "the copyright file names no licence"

if ((failures == 0)); then
  echo "deb: OK, $(wc -c <"$deb") bytes"
  dpkg-deb -c "$deb"
fi
exit $((failures > 0))
