#!/usr/bin/env bash
# `cmake --install` of the native build into a fresh prefix: the files it
# puts there, the installed command, its man page and its bash completion.
#   install_test.sh BUILD_DIR VERSION
set -uo pipefail

build=$1 version=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"
prefix=$work

cmake --install "$build" --prefix "$prefix" >/dev/null || {
  echo "FAILED: cmake --install" >&2
  exit 1
}

expected_tree="bin/stakecalc-cli
share/bash-completion/completions/stakecalc-cli
share/doc/stakecalc/LICENSE
share/doc/stakecalc/user-guide.txt
share/man/man1/stakecalc-cli.1"
tree=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[[ $tree == "$expected_tree" ]] || fail "installed files:"$'\n'"$tree"$'\n'"expected:"$'\n'"$expected_tree"
[[ -x $prefix/bin/stakecalc-cli ]] || fail "bin/stakecalc-cli is not executable"

cli=$prefix/bin/stakecalc-cli
[[ $("$cli" --version) == "stakecalc-cli $version" ]] || fail "--version: $("$cli" --version)"
"$cli" bet 100 2.5 4.0 6.0 | grep -q '^Total Outlay      \$99$' || fail "the example sheet"
grep -q "^stakecalc $version" "$prefix/share/doc/stakecalc/user-guide.txt" ||
  fail "the user guide does not name version $version"

# The man page: formats without a warning, and names every option of --help.
if ! command -v man >/dev/null; then
  fail "man is missing (scripts/install-deps.sh installs man-db)"
else
  page=$prefix/share/man/man1/stakecalc-cli.1
  manual=$(MANWIDTH=80 man --warnings -l "$page" 2>"$prefix/man-warnings")
  [[ -s $prefix/man-warnings ]] && fail "man warns: $(cat "$prefix/man-warnings")"
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
    grep -q "^$heading" <<<"$manual" || fail "man page: no $heading section"
  done
  grep -q "stakecalc $version" <<<"$manual" || fail "man page: no version $version"
  for option in $("$cli" --help | grep -oE -- '(^| )--?[a-zA-Z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$manual" || fail "man page: $option of --help is missing"
  done
fi

# The bash completion: what it offers after each start of a command line.
completion=$prefix/share/bash-completion/completions/stakecalc-cli
completion_cases=(
  "stakecalc-cli |" "bet return profit"
  "stakecalc-cli P|" ""
  "stakecalc-cli p|" "profit"
  "stakecalc-cli --|" "--batch --format= --help --version --"
  "stakecalc-cli --f|" "--format="
  "stakecalc-cli --format=|" "--format=text --format=csv --format=json"
  "stakecalc-cli --format j|" "json"
  "stakecalc-cli --format json |" "bet return profit"
  "stakecalc-cli -- |" "bet return profit"
  "stakecalc-cli -- -|" ""
  "stakecalc-cli bet |" ""
  "stakecalc-cli --batch |" ""
)
for ((i = 0; i < ${#completion_cases[@]}; i += 2)); do
  line=${completion_cases[i]%|}
  offered=$(
    # shellcheck disable=SC1090
    source "$completion"
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _stakecalc_cli
    echo "${COMPREPLY[*]}"
  )
  [[ $offered == "${completion_cases[i + 1]}" ]] ||
    fail "completion of '$line': '$offered', expected '${completion_cases[i + 1]}'"
done

((failures == 0)) && echo "install: OK"$'\n'"$tree"
exit $((failures > 0))
