#!/usr/bin/env bash
# Checks that every tracked C++ file follows .clang-format and names the ones
# that do not; `clang-format-14 -i FILE` mends one.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

differing=()
while IFS= read -r -d '' file; do
  clang-format-14 --dry-run -Werror "$file" 2>/dev/null || differing+=("$file")
done < <(git ls-files -z '*.cpp' '*.h')

if ((${#differing[@]} > 0)); then
  echo "check-format: ${#differing[@]} file(s) differ from .clang-format:" >&2
  printf '  %s\n' "${differing[@]}" >&2
  exit 1
fi
echo "check-format: every C++ file follows .clang-format"
