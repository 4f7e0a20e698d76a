# Sourced by the tests written in bash: a scratch folder ($work) removed on
# exit, and failures counted, so that one run reports every failing check.
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
