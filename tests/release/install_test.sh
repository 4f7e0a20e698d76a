#!/usr/bin/env bash
# `cmake --install` of the native build into a fresh prefix: the files it
# puts there, the installed command, its man page and its bash completion.
#   install_test.sh BUILD_DIR VERSION SOURCE_DIR
set -uo pipefail

build=$1 version=$2 source_dir=$3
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
[[ $("$cli" --version | head -n 1) == "stakecalc-cli $version" ]] || fail "--version: $("$cli" --version)"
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
  grep -qE "^ *stakecalc $version +[0-9]{4}-[0-9]{2}-[0-9]{2} +STAKECALC-CLI" <<<"$manual" ||
    fail "man page: no date in its footer"
fi

# The options of --help (the list in the program they come from) are the
# options the man page, the README's Command line section and the completion
# name: each of them names every option, and none names one that is not an
# option or a start of one.
help_options=$("$cli" --help | grep -oE '^  (-[a-zA-Z], )?--[a-z]*' | grep -oE -- '-?-[a-zA-Z-]*' |
  sort -u)
readme_section=$(sed -n '/^## Command line/,/^## /p' "$source_dir/README.md")
completion=$prefix/share/bash-completion/completions/stakecalc-cli
completion_options=$(sed -n 's/^ *local options="\(.*\)"$/\1/p' "$completion" | tr ' ' '\n' |
  sed 's/=$//')
check_named_options() {
  local where=$1 text=$2 option token known
  for option in $help_options; do
    [[ $option == -? && $where == completion ]] && continue  # offers the long forms
    grep -qE -- "(^|[^-a-zA-Z])$option([^a-zA-Z-]|$)" <<<"$text" || fail "$where: $option of --help is missing"
  done
  for token in $(grep -oE -- '(^|[^-a-zA-Z])--?[a-zA-Z][a-zA-Z-]*' <<<"$text" | grep -oE -- '--?[a-zA-Z-]*' | sort -u); do
    known=0
    for option in $help_options; do
      [[ $token == -? && $token == "$option" ]] && known=1
      [[ $token == --* && $option == "$token"* ]] && known=1
    done
    [[ $token == -[a-zA-Z][a-zA-Z]* && $token != --* ]] && known=1  # -hV, -3.0 and the like
    ((known)) || fail "$where names $token, which --help does not list"
  done
}
check_named_options "man page" "$manual"
check_named_options README "$readme_section"
check_named_options completion "$completion_options"

# The bash completion, in an interactive bash.
python3 "$(dirname "${BASH_SOURCE[0]}")/completion_test.py" "$completion" || fail "the bash completion"

((failures == 0)) && echo "install: OK"$'\n'"$tree"
exit $((failures > 0))
